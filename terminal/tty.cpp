#include "terminal/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "dos/write_all.h"

namespace terminal {
namespace {
int savedFd = -1;
termios saved;
// Raw modes set by this process and not given back since; a handler reads it.
volatile std::sig_atomic_t held = 0;
// Bytes at the front of the terminal's input queue that came while its
// modes were the saved ones, and went through their input translation.
volatile std::sig_atomic_t cookedBytes = 0;
Link* link = nullptr;
Size untold;
}  // namespace

void AssumeSizeWhenUntold(Size size) { untold = size; }

void UseLink(Link* l) { link = l; }
bool HasLink() { return link != nullptr; }

std::string OnTheWire(const std::string& bytes) { return link ? link->Outgoing(bytes) : bytes; }

bool WriteWire(int fd, const char* data, std::size_t size) {
  if (!link) {
    // Caught between WriteWireNow's two fcntl calls, a handler's bytes
    // would find the terminal not waiting for room and be cut short.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return dos::WriteAll(fd, data, size);
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteTerminal(int fd, const std::string& bytes) {
  if (link) return link->Write(fd, bytes);
  return dos::WriteAll(fd, bytes.data(), bytes.size());
}

ssize_t WriteWireNow(int fd, const char* data, std::size_t size) {
  for (;;) {
    ssize_t n = -1;
    if (link) {
      n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } else {
      // The descriptor is the process's own open of the terminal (/dev/tty,
      // or the door's pty opened anew by its name), so the flag touches no
      // other process's; it is set for this write alone.
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0) return -1;
      if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
      n = ::write(fd, data, size);
      const int error = errno;
      if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags);
      errno = error;
    }
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

int OpenTerminal() { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

int OpenTerminalOf(int fd) {
  char name[256];
  struct stat given {};
  if (::ttyname_r(fd, name, sizeof name) != 0 || ::fstat(fd, &given) != 0) return -1;
  const int reopened = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (reopened < 0) return -1;
  struct stat opened {};
  if (::fstat(reopened, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != given.st_rdev) {
    ::close(reopened);
    return -1;
  }
  return reopened;
}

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
  // A link has no modes to set: holding it means only that the leaving
  // bytes are still to be sent.
  if (link) {
    held = 1;
    return true;
  }
  if (savedFd < 0) {
    if (::tcgetattr(fd, &saved) != 0) return false;
    savedFd = fd;
  }
  const termios raw = RawModes(saved);
  // A handler giving the terminal back must find the flag and the modes
  // agreeing: no signal acts between the two.
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  if (!held) {
    // What was typed while the terminal was someone else's, or between the
    // program's start or SIGCONT and now, went through the saved modes. In
    // canonical mode the count ends at the last line's end: the bytes after
    // it hold no line end, so none of them was translated.
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) != 0 || queued < 0) queued = 0;
    cookedBytes = queued;
  }
  const bool ok = ::tcsetattr(fd, TCSADRAIN, &raw) == 0;
  if (ok) held = 1;
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

bool HoldsTerminal() { return held != 0; }

void RestoreModes() {
  if (savedFd >= 0 && held) ::tcsetattr(savedFd, TCSADRAIN, &saved);
  held = 0;
}

ssize_t ReadTerminal(int fd, char* buffer, std::size_t size) {
  if (link) return link->Read(fd, buffer, size);
  const ssize_t n = ::read(fd, buffer, size);
  if (n <= 0 || cookedBytes <= 0 || savedFd < 0) return n;
  const ssize_t cooked = n < cookedBytes ? n : static_cast<ssize_t>(cookedBytes);
  cookedBytes = cookedBytes - static_cast<std::sig_atomic_t>(cooked);
  // The saved modes turned Enter's CR into LF (ICRNL), or LF into CR
  // (INLCR); the raw modes the program reads with turn neither.
  const bool crToLf = (saved.c_iflag & ICRNL) && !(saved.c_iflag & IGNCR);
  const bool lfToCr = saved.c_iflag & INLCR;
  for (ssize_t i = 0; i < cooked; ++i) {
    if (crToLf && buffer[i] == '\n') buffer[i] = '\r';
    else if (lfToCr && buffer[i] == '\r') buffer[i] = '\n';
  }
  return n;
}

bool SignalInput(int fd) {
  // A link's descriptor is shared with the board that handed it over: its
  // flags stay as the board set them, and the waits poll it.
  if (link) return false;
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
  if (link) return link->WindowSize();
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || (ws.ws_col == 0 && ws.ws_row == 0)) return untold;
  return {ws.ws_col, ws.ws_row};
}

}  // namespace terminal
