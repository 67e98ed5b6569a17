#pragma once
// What the terminal host shows the machine as, chosen once at start from the
// terminal's answers (ChooseDrawing): text cells, or the card's own pixels in
// kitty's protocol or in sixels. The host holds one display and asks it at
// each of the program's waits and key waits; the keys, the signals, the
// terminal's size and modes and the leaving bytes stay the host's.
//
// Text: a frame is sent before a wait when the pacing (pacing.h) asks for
// it, and a wait is slept only before the next thing the terminal is sent.
// Pixels: a wait is shown refresh by refresh, as the card's monitor shows it
// (host::Core::ShowUntil), and slept as it comes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/core.h"
#include "terminal/cterm_look.h"
#include "terminal/frame_encoder.h"
#include "terminal/link_queue.h"
#include "terminal/pacing.h"
#include "terminal/pixels/pixel_screen.h"
#include "terminal/row_view.h"
#include "terminal/tty.h"

namespace terminal {

class TerminalHost;

// The link to the terminal as a display sees it: whether it is behind, and
// a frame sent with the question that watches it.
bool LinkBehind(TerminalHost& host, LinkQueue& link);
// `mayAsk`: a frame of the program's run, not one sent whatever the link
// (a key wait's, a repaint's, the last): only those carry the question, so
// none is on its way while the user is likely to stop or end the program.
void SendFrame(TerminalHost& host, LinkQueue& link, const std::string& frame, bool mayAsk);
// Reads the terminal until the questions sent have their answers (at most
// kSettleNs), so that none comes once the shell has the terminal.
void SettleLink(TerminalHost& host, LinkQueue& link);
constexpr std::int64_t kSettleNs = 2'000'000'000;

class Display {
 public:
  virtual ~Display() = default;

  // The first picture, once the terminal is raw.
  virtual void Start() = 0;
  // The machine's state now, as a frame whatever the pacing says.
  virtual void Present() = 0;
  // The program is about to wait `ms` (the machine's clock not yet moved on).
  virtual void BeforeWait(unsigned ms) = 0;
  // The wait over this span of the host's clock.
  virtual void Wait(const host::Core::Span& span) = 0;
  virtual void WaitForKey() = 0;
  // The waits run ahead of, slept before the terminal is sent anything else.
  virtual void SleepOwed() {}
  // Before the terminal is given back: no answer to the link's watch on its way.
  virtual void SettleLink() = 0;

  // The terminal is `size` now and its picture unknown.
  virtual void Resized(const Size& size) = 0;
  // The terminal was cleared to show the picture again: the display's own bytes.
  virtual void Repainted() = 0;
  // The picture gives way to the notice that the terminal is too small.
  virtual void Hidden() = 0;

  // The picture left behind when the program leaves the terminal, before
  // the host's resets; empty when what the terminal shows stays.
  virtual std::string LeavingPicture() { return {}; }
  // That picture changes with what the CPU writes.
  virtual bool LeavesPicture() const { return false; }

  // The fewest rows of 80 columns the picture can be shown in.
  virtual int RowsNeeded() const { return Screen::kRows; }
  // Where the picture's row `row` stands on the terminal.
  virtual int TerminalRow(int row) const { return row; }
};

// Text cells, in the terminal's colour depth and character set.
class TextDisplay : public Display {
 public:
  TextDisplay(TerminalHost& host, const TerminalOutput& output) : host_(host), encoder_(output) {}

  void Start() override;
  void Present() override;
  void BeforeWait(unsigned ms) override;
  // Slept when the terminal is next sent something; with a frame held for a
  // slow link, watching the link until it has caught up.
  void Wait(const host::Core::Span& span) override;
  void WaitForKey() override;
  void SleepOwed() override;
  void SettleLink() override { terminal::SettleLink(host_, link_); }
  void Resized(const Size& size) override;
  void Repainted() override {}
  void Hidden() override;
  int RowsNeeded() const override { return RowView::kShownRows; }
  int TerminalRow(int row) const override { return view_.TerminalRow(row); }

 private:
  // The state the frame plan last saw, as a frame (nothing while the
  // terminal is too small or not ours), then bells. With `mayHold` the frame
  // waits while the link is behind, its changed rows kept by the plan.
  void PresentSeen(bool mayHold = false);

  TerminalHost& host_;
  FrameEncoder encoder_;
  FramePlan plan_;
  LinkQueue link_;
  bool holding_ = false;  // a frame waits for a slow link
  CtermFont font_;  // the card's font as CTerm was last sent it, where it loads fonts
  RowView view_;  // which rows a terminal of 24 shows
  std::optional<std::uint64_t> seenWrites_;  // the machine's write count at the last wait's look
};

// The card's pixels over the 80x25 cells at the terminal's top left.
class PixelDisplay : public Display {
 public:
  PixelDisplay(TerminalHost& host, const TerminalOutput& output, Drawing drawing, int cellWidth, int cellHeight,
               const TerminalTraits& traits)
      : host_(host), output_(output), screen_(drawing, cellWidth, cellHeight, traits) {}

  void Start() override;
  void Present() override;
  void BeforeWait(unsigned) override {}
  void Wait(const host::Core::Span& span) override { ShowUntil(span.fromNs, span.untilNs); }
  void WaitForKey() override;
  void SettleLink() override { terminal::SettleLink(host_, link_); }
  void Resized(const Size& size) override;
  void Repainted() override;
  void Hidden() override;
  std::string LeavingPicture() override;
  bool LeavesPicture() const override { return true; }

 private:
  void ShowUntil(std::int64_t fromNs, std::int64_t untilNs);
  // With `mayHold` the picture waits while the link is behind; the cells it
  // changed go with the next one sent.
  void Send(const monitor::Picture& picture, bool mayHold = false);
  // Until `ns` (reading keys; false when a key came and `forKey`), sending
  // the picture held for a slow link once the link has caught up.
  bool SleepUntil(std::int64_t ns, bool forKey);

  TerminalHost& host_;
  TerminalOutput output_;  // for the text picture left behind
  PixelScreen screen_;
  LinkQueue link_;
  HeldCells held_;
};

}  // namespace terminal
