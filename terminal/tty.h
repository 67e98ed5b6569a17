#pragma once
// The controlling terminal: opened as /dev/tty so that standard input and
// output may be redirected, put into raw mode for the length of a run, and
// given back as it was. The saved modes live in static storage so that a
// signal handler can put them back.
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <string>

namespace terminal {

// The controlling terminal, or -1 when the process has none.
int OpenTerminal();
// The terminal `fd` is, opened anew by its name, so that the file status
// flags set on the new descriptor (O_NONBLOCK while a write must not wait)
// are this process's alone and never reach another holder of `fd`, such as
// the board that started a door with its pty as standard input and no
// controlling terminal. -1 when `fd` is no terminal or its name does not
// open that same terminal.
int OpenTerminalOf(int fd);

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
// The size SizeOf gives for a terminal that tells none (0x0): a door's pty,
// whose board set no size, is the caller's 80x25.
void AssumeSizeWhenUntold(Size size);

// A connection that is no terminal (a door's telnet socket, telnet_link.h):
// while one is in use, the terminal's reads, writes and size go through it.
class Link {
 public:
  virtual ~Link() = default;
  // The keys among what the connection has; -1 with errno EAGAIN when what
  // came held none, 0 when it closed.
  virtual ssize_t Read(int fd, char* buffer, std::size_t size) = 0;
  // `bytes` as they go on the connection.
  virtual std::string Outgoing(const std::string& bytes) const = 0;
  // Sends `bytes` (not yet encoded); false when the connection refuses them.
  virtual bool Write(int fd, const std::string& bytes) = 0;
  // The caller's screen; 0x0 when not told.
  virtual Size WindowSize() const = 0;
};
void UseLink(Link* link);
bool HasLink();
// Bytes to the terminal, through the link when there is one; false when the
// terminal refuses them.
bool WriteTerminal(int fd, const std::string& bytes);
// `bytes` as they go on the wire: through the link's encoding when there is one.
std::string OnTheWire(const std::string& bytes);
// Bytes already in the wire's terms (OnTheWire); async-signal-safe. On a
// link no SIGPIPE comes of a caller gone.
bool WriteWire(int fd, const char* data, std::size_t size);
// As many of those bytes as the terminal takes now without waiting: their
// count (0 when it takes none now), or -1 when it refuses them (hung up).
ssize_t WriteWireNow(int fd, const char* data, std::size_t size);

}  // namespace terminal
