/*
 * Draws text by poking character and attribute pairs into text memory at segment B800h, and moves
 * the cursor and scrolls through int 10h. Output and the echo of cgets go through Write, which
 * reads the machine's cursor afresh for each byte, so no position is kept here. The current
 * attribute and the host that waits for keys come from Current().
 */
#include "display/console.h"

#include <cstdarg>
#include <string>

#include "display/format.h"
#include "display/runtime.h"
#include "machine/io.h"

namespace dos {
namespace {
constexpr int kColumns = machine::Machine::kColumns;
constexpr int kRows = machine::Machine::kRows;
constexpr std::uint8_t kLeft = 75;  // scan code of the Left cursor key

void SetCursor(int column0, int row0) {
  machine::Registers r;
  r.ax = 0x0200;
  r.dx = static_cast<std::uint16_t>((row0 << 8) | column0);
  machine::int86(0x10, r, r);
}

// AL is 1, one line; BH colours the blank row that comes in, and CX to DX span the whole screen.
void ScrollUpOne() {
  machine::Registers r;
  r.ax = 0x0601;
  r.bx = static_cast<std::uint16_t>(Current().attribute << 8);
  r.cx = 0x0000;
  r.dx = static_cast<std::uint16_t>(((kRows - 1) << 8) | (kColumns - 1));
  machine::int86(0x10, r, r);
}

void PokeCell(int column0, int row0, std::uint8_t ch, std::uint8_t attr) {
  const std::uint16_t offset = static_cast<std::uint16_t>((row0 * kColumns + column0) * 2);
  machine::pokeb(0xB800, offset, ch);
  machine::pokeb(0xB800, offset + 1, attr);
}

// The console writer: 7 bell, 8 back (not past column 1), 10 down, 13 to column 1,
// every other byte drawn; past column 80 to the next row, below row 25 a scroll.
void Write(std::uint8_t c) {
  machine::Machine& pc = machine::Bound();
  int col = pc.CursorColumn(), row = pc.CursorRow();
  switch (c) {
    case 7: pc.Bell(); return;
    case 8: if (col > 0) --col; break;
    case 10: ++row; break;
    case 13: col = 0; break;
    default:
      PokeCell(col, row, c, Current().attribute);
      // A byte drawn in column 80 of row 25 scrolls the screen at once, without waiting for the
      // next one.
      if (++col >= kColumns) {
        col = 0;
        ++row;
      }
      break;
  }
  if (row >= kRows) {
    ScrollUpOne();
    row = kRows - 1;
  }
  SetCursor(col, row);
}
}  // namespace

void clrscr() {
  const std::uint8_t attr = Current().attribute;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) PokeCell(col, row, ' ', attr);
  SetCursor(0, 0);
}

void gotoxy(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  SetCursor(column - 1, row - 1);
}

int wherex() { return machine::Bound().CursorColumn() + 1; }
int wherey() { return machine::Bound().CursorRow() + 1; }

// Keeps the background bits: on attribute 1Fh, colour 12 gives 1Ch.
void textcolor(int colour) {
  std::uint8_t& a = Current().attribute;
  a = static_cast<std::uint8_t>((a & 0x70) | (colour & 0x8F));
}

void textbackground(int colour) {
  std::uint8_t& a = Current().attribute;
  a = static_cast<std::uint8_t>((a & 0x8F) | ((colour & 7) << 4));
}

int cprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  for (char c : text) Write(static_cast<std::uint8_t>(c));
  return static_cast<int>(text.size());
}

void putch(int c) { Write(static_cast<std::uint8_t>(c)); }

int getch() {
  machine::Machine& pc = machine::Bound();
  if (pc.keyboard.Empty()) Current().host.WaitForKey();
  return pc.keyboard.Pop();
}

void flushkeys() {
  machine::Machine& pc = machine::Bound();
  while (!pc.keyboard.Empty()) pc.keyboard.Pop();
}

// The buffer needs n + 2 bytes: with n = 11, ten characters fill 2 to 11 and the ending zero goes
// to 12.
char* cgets(char* buffer) {
  const int limit = static_cast<std::uint8_t>(buffer[0]) - 1;
  int count = 0;
  for (;;) {
    const int c = getch();
    if (c == 13) break;
    // The second getch runs only after a 0 and takes the extended key's code, so the code is never
    // stored as a typed character.
    const bool erase = c == 8 || (c == 0 && getch() == kLeft);
    if (erase) {
      if (count > 0) {
        --count;
        Write(8);
        Write(' ');
        Write(8);
      }
      continue;
    }
    if (c == 0) continue;  // any other extended key
    if (count < limit) {
      buffer[2 + count++] = static_cast<char>(c);
      Write(static_cast<std::uint8_t>(c));
    }
  }
  buffer[2 + count] = '\0';
  buffer[1] = static_cast<char>(count);
  return buffer + 2;
}

// Only the low 16 bits count, so 65536 waits 0 ms.
void delay(unsigned ms) { Current().host.Delay(ms & 0xFFFF); }

}  // namespace dos
