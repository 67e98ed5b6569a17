// The video BIOS's int 10h services, as the programs call them: the cursor's
// place, scrolling a window up, the teletype, the video mode and the display
// combination. The BIOS works on the card as the CPU does, through its memory
// window; only the cursor and the settings are its own.
#include <algorithm>

#include "machine/machine.h"

namespace machine {

void Machine::ScrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t fill) {
  // The video BIOS takes the window's lower right corner onto the screen;
  // a window left with its right column before its left one, or its bottom
  // row above its top one, holds no cell, and nothing is moved or cleared.
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top < 0 || left < 0 || right < left || bottom < top) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // AL=0 clears the window
  const bool wholeScreen = top == 0 && left == 0 && bottom == kRows - 1 && right == kColumns - 1 && lines < kRows;
  const ChangeRecord::WrittenMarks before = changes_.Marks();
  auto cell = [](int row, int col) { return kTextBase + static_cast<std::uint32_t>((row * kColumns + col) * 2); };
  for (int row = top; row <= bottom; ++row) {
    const int from = row + lines;
    if (from <= bottom) {
      // A row's cells are one run of bytes, moved as the BIOS's string move does.
      window_.Move(cell(row, left), cell(from, left), static_cast<std::uint32_t>(right - left + 1) * 2);
      continue;
    }
    for (int col = left; col <= right; ++col) {
      MemWrite(cell(row, col), ' ');
      MemWrite(cell(row, col) + 1, fill);
    }
  }
  if (wholeScreen) changes_.ScreenScrolled(lines, before);
}

void Machine::Teletype(std::uint8_t ch) {
  switch (ch) {
    case 7: ++beeps_; return;
    case 8: if (cursorColumn_ > 0) --cursorColumn_; return;
    case 13: cursorColumn_ = 0; return;
    case 10: break;
    default:
      MemWrite(kTextBase + (cursorRow_ * kColumns + cursorColumn_) * 2, ch);
      if (++cursorColumn_ < kColumns) return;
      cursorColumn_ = 0;
      break;
  }
  if (++cursorRow_ < kRows) return;
  cursorRow_ = kRows - 1;
  // The new bottom row takes the attribute found under the cursor.
  ScrollUp(0, 0, kRows - 1, kColumns - 1, 1, MemRead(kTextBase + (cursorRow_ * kColumns + cursorColumn_) * 2 + 1));
}

void Machine::Int10(Registers& r) {
  const int column = cursorColumn_, row = cursorRow_;
  switch (r.ah()) {
    case 0x02:
      cursorRow_ = r.dx >> 8;
      cursorColumn_ = r.dx & 0xFF;
      break;
    case 0x03:
      r.dx = static_cast<std::uint16_t>((cursorRow_ << 8) | cursorColumn_);
      break;
    case 0x06:
      ScrollUp(r.cx >> 8, r.cx & 0xFF, r.dx >> 8, r.dx & 0xFF, r.al(), r.bx >> 8);
      break;
    case 0x0E:
      Teletype(r.al());
      break;
    case 0x0F:
      r.ax = static_cast<std::uint16_t>((kColumns << 8) | videoMode_);
      r.bx &= 0x00FF;
      break;
    case 0x1A:
      if (r.al() == 0x00) {
        r.ax = (r.ax & 0xFF00) | 0x1A;  // function supported
        r.bx = displayCode_;
      }
      break;
    default:
      break;
  }
  if (cursorColumn_ != column || cursorRow_ != row) changes_.Cursor();
}

void Machine::LoadDac(const std::array<std::uint8_t, 768>& values) { dac_.Load(values); }

void Machine::SetPaletteRegister(std::uint8_t colour, std::uint8_t dacIndex) { attribute_.SetPalette(colour, dacIndex); }

}  // namespace machine
