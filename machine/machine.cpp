#include "machine/machine.h"

#include <algorithm>

#include "machine/rom_font.h"

namespace machine {

Machine::Machine() : window_(planes, sequencer, graphics) {
  planes.Record(&changes_);
  dac.Record(&changes_);
  attribute.Record(&changes_);
  const auto font = RomFontSlots();
  for (std::size_t i = 0; i < font.size(); ++i) planes.Write(2, static_cast<std::uint32_t>(i), font[i]);
  // A cleared screen: blanks in light grey on black.
  for (int n = 0; n < kColumns * kRows; ++n) {
    planes.Write(0, n * 2, ' ');
    planes.Write(1, n * 2, 0x07);
  }
  planes.ForgetWrites();
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
  ++writes_;
  if (logPorts) portLog.push_back({PortAccess::kOut, port, value});
  switch (port) {
    case 0x3C0: attribute.Write(value); break;
    case 0x3C4: sequencer.WriteIndex(value); break;
    case 0x3C5: sequencer.WriteData(value); break;
    case 0x3C7: dac.WriteReadIndex(value); break;
    case 0x3C8: dac.WriteWriteIndex(value); break;
    case 0x3C9: dac.WriteData(value); break;
    case 0x3CE: graphics.WriteIndex(value); break;
    case 0x3CF: graphics.WriteData(value); break;
    default: break;  // nothing else is decoded
  }
}

void Machine::OutWord(std::uint16_t port, std::uint16_t value) {
  if (logPorts) portLog.push_back({PortAccess::kOutWord, port, value});
  const bool keep = logPorts;
  logPorts = false;  // one logged access, as the bus saw one 16-bit cycle
  Out(port, value & 0xFF);
  Out(port + 1, value >> 8);
  logPorts = keep;
}

std::uint8_t Machine::In(std::uint16_t port) {
  std::uint8_t v = 0xFF;
  switch (port) {
    case 0x3C1: v = attribute.ReadData(); break;
    case 0x3C5: v = sequencer.ReadData(); break;
    case 0x3C8: v = dac.WriteIndex(); break;
    case 0x3C9: v = dac.ReadData(); break;
    case 0x3CF: v = graphics.ReadData(); break;
    case 0x3DA: attribute.ResetFlipFlop(); v = 0; break;
    default: break;
  }
  if (logPorts) portLog.push_back({PortAccess::kIn, port, v});
  return v;
}

std::uint8_t Machine::CharAt(int column, int row) const {
  return planes.Read(0, ((row - 1) * kColumns + (column - 1)) * 2);
}

std::uint8_t Machine::AttrAt(int column, int row) const {
  return planes.Read(1, ((row - 1) * kColumns + (column - 1)) * 2);
}

render::Rgb Machine::ColourOf(std::uint8_t colour) const {
  return render::TextColour(attribute.Palette().data(), dac.Registers().data(), colour);
}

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
  const Planes::WriteMarks before = planes.Marks();
  auto cell = [](int row, int col) { return kTextBase + static_cast<std::uint32_t>((row * kColumns + col) * 2); };
  for (int row = top; row <= bottom; ++row) {
    const int from = row + lines;
    if (from <= bottom) {
      // A row's cells are one run of bytes, moved as the BIOS's string move does.
      writes_ += window_.Move(cell(row, left), cell(from, left), static_cast<std::uint32_t>(right - left + 1) * 2);
      continue;
    }
    for (int col = left; col <= right; ++col) {
      MemWrite(cell(row, col), ' ');
      MemWrite(cell(row, col) + 1, fill);
    }
  }
  if (wholeScreen) {
    planes.ScrollWrites(before, lines);
    screenScrolls_ += static_cast<std::uint32_t>(lines);
  }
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
  ++writes_;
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
      r.ax = static_cast<std::uint16_t>((kColumns << 8) | videoMode);
      r.bx &= 0x00FF;
      break;
    case 0x1A:
      if (r.al() == 0x00) {
        r.ax = (r.ax & 0xFF00) | 0x1A;  // function supported
        r.bx = displayCode;
      }
      break;
    default:
      break;
  }
}

}  // namespace machine
