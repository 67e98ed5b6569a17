#pragma once
// The control sequences a frame is made of, appended to its bytes, and their
// lengths, so that a move is chosen by what it costs before anything is built.
#include <cstddef>
#include <string>

namespace terminal {

void AppendNumber(std::string& out, unsigned n);
std::size_t NumberLength(unsigned n);
// CUP: rows and columns from 0 here, from 1 on the wire, a 1 left out (ESC [ H
// for the top left).
std::size_t CursorPositionLength(int column, int row);
void AppendCursorPosition(std::string& s, int column, int row);
// CUP with both its numbers, for the bytes outside a frame (the start, the
// leaving bytes), where no length counts.
inline std::string CursorAt(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}
// A control with a count (CUF, CUB, REP, ECH), the count left out when it is 1.
std::size_t CountedLength(int n);
void AppendCounted(std::string& s, int n, char final);

}  // namespace terminal
