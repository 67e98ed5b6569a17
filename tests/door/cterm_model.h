#pragma once
// What a CTerm screen (SyncTERM's terminal) shows of the bytes a door sends,
// written from CTerm's own documentation of its controls rather than from a
// terminal emulator: 80x25 cells of code page 437 bytes, and its wrap, which
// moves the cursor to the next line as soon as the last column is written
// (no pending wrap as in a VT100), so a glyph at row 25, column 80 scrolls
// the whole screen unless autowrap is off (CSI ? 7 l). The model counts
// every scroll.
//
// And the picture CTerm draws of them: its cells are 8 dots wide and 16
// high, a glyph's dots from the font selected as font 0 (its own code page
// 437, or one loaded by DCS CTerm:Font:slot:base64 ST into a slot and
// selected by CSI 0 ; slot SP D), its colours the palette's entries, which
// OSC 4 ; n ; rgb:R/G/B ST sets and OSC 104 gives back. A cell's colours are
// a PC attribute's: SGR 30-37 and 40-47 the colour numbers in ANSI order
// (red is 1), bold (SGR 1, or 90-97) the foreground's bright half, so the
// foreground is palette entry colour + 8 then; negative image (SGR 7) swaps
// the two colours and leaves bold and blink where they are; erased cells
// take the current attribute. The controls it does not take part in
// (queries, cursor shape, other strings) only pass.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cterm {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Model {
 public:
  static constexpr int kColumns = 80, kRows = 25;
  static constexpr int kCellWidth = 8, kCellHeight = 16;
  static constexpr int kWidth = kColumns * kCellWidth, kHeight = kRows * kCellHeight;  // 640x400
  static constexpr int kOwnFont = 0;  // CTerm's own code page 437, whose dots the model has not

  Model();
  void Feed(const std::string& bytes);

  std::uint8_t At(int column, int row) const { return cells_[row * kColumns + column].glyph; }
  int Scrolls() const { return scrolls_; }
  bool Autowrap() const { return autowrap_; }

  // Called as a font or a palette entry is about to change after anything
  // else (but the cursor hidden): where a frame that changes the look
  // begins, the one before it is whole.
  std::function<void(const Model&)> beforeLookChange;

  // The picture CTerm shows now, 640x400 RGB row by row without its blinking
  // cursor; empty with `why` set when the model cannot draw it (a cell in
  // CTerm's own font, a palette entry it was never told).
  std::vector<std::uint8_t> Picture(std::string& why) const;
  // The palette's entries as set by OSC 4 (none after OSC 104).
  const std::array<std::optional<Rgb>, 16>& Palette() const { return palette_; }
  int FontSlot() const { return fontSlot_; }
  const std::string* Font(int slot) const;
  int FontsLoaded() const { return fontsLoaded_; }
  int BlinkingCells() const;
  // A cell's palette entries as a PC attribute: foreground low, background high.
  int Ink(int column, int row) const {
    const Cell& c = cells_[row * kColumns + column];
    return c.fg | c.bg << 4;
  }

 private:
  struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t fg = 7, bg = 0;  // palette entries
    bool blink = false;
  };
  struct Attribute {
    int fg = 7, bg = 0;  // colour numbers 0-7
    bool bold = false, blink = false, negative = false, concealed = false;
  };
  Cell Blank() const;
  void Glyph(std::uint8_t c);
  void LineFeed();
  void Control(char final, const std::string& params);
  void Rendition(const std::string& params);
  void String(char kind, const std::string& text);
  void LookChange();
  int Param(const std::string& params, int index, int fallback) const;

  Cell cells_[kColumns * kRows];
  int column_ = 0, row_ = 0;
  int savedColumn_ = 0, savedRow_ = 0;
  bool autowrap_ = true;
  int scrolls_ = 0;
  std::uint8_t last_ = ' ';
  Attribute attr_;
  std::array<std::optional<Rgb>, 16> palette_;
  std::vector<std::optional<std::string>> fonts_ = std::vector<std::optional<std::string>>(256);
  int fontSlot_ = kOwnFont;
  int fontsLoaded_ = 0;
  bool lookLast_ = false;  // the last thing fed changed the look
  enum class State { kText, kEscape, kCsi, kString, kStringEscape } state_ = State::kText;
  std::string params_;
  char stringKind_ = 0;  // 'P' DCS, ']' OSC, others ignored
  std::string string_;
};

}  // namespace cterm
