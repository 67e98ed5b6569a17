/*
 * Each length function takes the same branches as the append function it pairs with, since MoveTo
 * picks the cheapest move from these lengths; change both together.
 */
#include "terminal/control_codes.h"

namespace terminal {

void AppendNumber(std::string& out, unsigned n) {
  // Ten digits hold the largest 32-bit value, 4294967295.
  char digits[10];
  char* at = digits + sizeof digits;
  do {
    *--at = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  out.append(at, digits + sizeof digits);
}

std::size_t NumberLength(unsigned n) {
  std::size_t length = 1;
  while (n >= 10) n /= 10, ++length;
  return length;
}

std::size_t CursorPositionLength(int column, int row) {
  std::size_t length = 3;  // ESC [ H
  // A column needs the row before it, even row 1: column 4, row 0 is ESC [ 1 ; 5 H, 3 + 1 + 2 = 6
  // bytes.
  if (row > 0 || column > 0) length += NumberLength(static_cast<unsigned>(row + 1));
  if (column > 0) length += 1 + NumberLength(static_cast<unsigned>(column + 1));
  return length;
}

std::size_t CountedLength(int n) { return 3 + (n > 1 ? NumberLength(static_cast<unsigned>(n)) : 0); }

void AppendCursorPosition(std::string& s, int column, int row) {
  s += "\x1b[";
  if (row > 0 || column > 0) AppendNumber(s, static_cast<unsigned>(row + 1));
  if (column > 0) {
    s += ';';
    AppendNumber(s, static_cast<unsigned>(column + 1));
  }
  s += 'H';
}

void AppendCounted(std::string& s, int n, char final) {
  s += "\x1b[";
  if (n > 1) AppendNumber(s, static_cast<unsigned>(n));
  s += final;
}

}  // namespace terminal
