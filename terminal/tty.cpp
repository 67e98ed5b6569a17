#include "terminal/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace terminal {
namespace {
int savedFd = -1;
termios saved;
}  // namespace

int OpenTerminal() { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

termios RawModes(const termios& cooked) {
  termios t = cooked;
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK | IGNBRK);
  t.c_iflag |= BRKINT;
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

bool EnterRawMode(int fd) {
  if (savedFd < 0) {
    if (::tcgetattr(fd, &saved) != 0) return false;
    savedFd = fd;
  }
  const termios raw = RawModes(saved);
  return ::tcsetattr(fd, TCSADRAIN, &raw) == 0;
}

void RestoreModes() {
  if (savedFd >= 0) ::tcsetattr(savedFd, TCSADRAIN, &saved);
}

bool SignalInput(int fd) {
  sigset_t io;
  sigemptyset(&io);
  sigaddset(&io, SIGIO);
  if (::sigprocmask(SIG_BLOCK, &io, nullptr) != 0) return false;
  // The terminal was opened by this process alone (/dev/tty): the flag
  // changes no one else's descriptor, and goes with it.
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETOWN, ::getpid()) == 0 && ::fcntl(fd, F_SETFL, flags | O_ASYNC) == 0;
}

Size SizeOf(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_col, ws.ws_row};
}

}  // namespace terminal
