#pragma once
// A recording as an ANSImation: one ANSI stream of code page 437 bytes and
// the 16 colours, whose pace is the link's. Shown at `bps` (ten bits a byte:
// start, eight data, stop), byte i arrives at (i + 1) * 10 / bps seconds, so
// the stream is laid out on that clock: each screen the monitor showed is
// sent as the cells that changed since the last one sent, timed to be whole
// at the moment the program showed it (its first cells come before), and
// between them padding (the cursor set again where it stands) fills the
// link's time. Where a screen would come late, held up by the screens sent
// back to back before it, the short-lived ones among those (held less than
// kPassableMs) are passed over, latest first, the next one sent carrying
// their cells: a fade, whose every step repaints the screen, shows as
// those of its steps that fit. Colours are the nearest of the 16
// to what the card shows, foreground and background (the 8 of the
// background), the glyphs the card's codes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/share/output_file.h"
#include "tools/share/recording.h"

namespace share {

constexpr unsigned kAnsimationBps = 38400;
// A screen held less than this may be passed over.
constexpr std::int64_t kPassableMs = 100;

// A text cell as an ANSI stream shows it.
struct AnsiCell {
  std::uint8_t code = ' ';
  std::uint8_t fg = 7;  // text colour number, VGA order
  std::uint8_t bg = 0;
  bool operator==(const AnsiCell&) const = default;
};
using AnsiScreen = std::array<AnsiCell, 2000>;

// The machine's screen in the 16 colours.
AnsiScreen AnsiScreenOf(const machine::Machine& pc);
// The nearest of the 16 power-on text colours (of the first 8 when `dark`).
std::uint8_t NearestTextColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool dark);

class AnsimationWriter : public FrameSink {
 public:
  // The file is made under a scratch name at once; `title` goes in SAUCE.
  AnsimationWriter(const std::string& path, std::string title);

  void Frame(std::int64_t n, const monitor::Picture& picture, const machine::Machine& pc) override;
  void End(std::int64_t endRefresh) override;

 private:
  struct Timed {
    std::int64_t refresh;
    AnsiScreen screen;
  };
  std::unique_ptr<OutputFile> out_;
  std::string title_;
  std::vector<Timed> screens_;
};

// The stream for screens shown from the given refreshes on, at `bps`, lasting
// until `endRefresh` (no SAUCE): what AnsimationWriter writes before its record.
struct TimedScreen {
  std::int64_t refresh;
  const AnsiScreen* screen;
};
std::string AnsimationStream(const std::vector<TimedScreen>& screens, std::int64_t endRefresh, unsigned bps);

}  // namespace share
