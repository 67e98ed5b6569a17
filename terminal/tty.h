#pragma once
// The controlling terminal: opened as /dev/tty so that standard input and
// output may be redirected, put into raw mode for the length of a run, and
// given back as it was. The saved modes live in static storage so that a
// signal handler can put them back.
#include <sys/types.h>
#include <termios.h>

#include <cstddef>

namespace terminal {

// The controlling terminal, or -1 when the process has none.
int OpenTerminal();

// The modes a DOS keyboard needs: no echo, no line editing, no CR to LF (so
// Enter is 13 and Ctrl+J 10), no flow control or literal-next (Ctrl+S, Ctrl+Q,
// Ctrl+V are keys), reads of one byte at least; Ctrl+C, Ctrl+\ and Ctrl+Z
// keep their signals.
termios RawModes(const termios& cooked);

// Saves the terminal's modes (once) and sets the raw ones; false when `fd`
// is no terminal. The input already waiting then was typed under the saved
// modes (at start, or after a stop before the modes were taken again):
// ReadTerminal gives it back as it was typed.
bool EnterRawMode(int fd);
// The raw modes are set and not given back; async-signal-safe.
bool HoldsTerminal();
// Puts the saved modes back when the raw ones are set; async-signal-safe.
void RestoreModes();
// read(2) of the terminal's input, where the bytes typed under the saved
// modes come as typed: Enter's CR that cooked mode's ICRNL made a line feed
// is a CR again (Enter, not Ctrl+J, which cooked mode cannot tell apart).
ssize_t ReadTerminal(int fd, char* buffer, std::size_t size);

// Has input on `fd` raise SIGIO for this process, the signal kept blocked so
// that it never acts but ends a sigtimedwait for it; false where the terminal
// cannot (the waits then poll the terminal instead).
bool SignalInput(int fd);

struct Size {
  int columns = 0;
  int rows = 0;
};
Size SizeOf(int fd);

}  // namespace terminal
