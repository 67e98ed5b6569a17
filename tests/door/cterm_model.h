#pragma once
// What a CTerm screen (SyncTERM's terminal) shows of the bytes a door sends,
// written from CTerm's own documentation of its controls rather than from a
// terminal emulator: 80x25 cells of code page 437 bytes, and its wrap, which
// moves the cursor to the next line as soon as the last column is written
// (no pending wrap as in a VT100), so a glyph at row 25, column 80 scrolls
// the whole screen unless autowrap is off (CSI ? 7 l). The model counts
// every scroll; the controls it does not take part in (colours, queries,
// cursor shape, strings) only pass.
#include <cstdint>
#include <string>

namespace cterm {

class Model {
 public:
  static constexpr int kColumns = 80, kRows = 25;
  Model();
  void Feed(const std::string& bytes);

  std::uint8_t At(int column, int row) const { return cells_[row * kColumns + column]; }
  int Scrolls() const { return scrolls_; }
  bool Autowrap() const { return autowrap_; }

 private:
  void Glyph(std::uint8_t c);
  void LineFeed();
  void Control(char final, const std::string& params);
  int Param(const std::string& params, int index, int fallback) const;

  std::uint8_t cells_[kColumns * kRows];
  int column_ = 0, row_ = 0;
  int savedColumn_ = 0, savedRow_ = 0;
  bool autowrap_ = true;
  int scrolls_ = 0;
  std::uint8_t last_ = ' ';
  enum class State { kText, kEscape, kCsi, kString, kStringEscape } state_ = State::kText;
  std::string params_;
};

}  // namespace cterm
