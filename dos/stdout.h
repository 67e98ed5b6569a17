#pragma once
// Standard output of a DOS program. When it is the screen, each character goes
// at once through the BIOS teletype at the shared cursor, taking the attribute
// of the cell it lands on: a line feed as carriage return and line feed, a tab
// as spaces to the next of columns 9, 17, 25 ..., 7 the bell. Redirected, the
// bytes go to the host, buffered in 512-byte blocks.
namespace dos {

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void FlushStdout();
void ResetStdout();

}  // namespace dos
