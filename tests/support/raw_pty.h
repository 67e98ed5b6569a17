#pragma once
// A pseudo-terminal pair whose slave is in raw mode, as the programs set
// their terminal: bytes pass as written. Both ends closed at the end.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

struct RawPty {
  enum class Waits { kBlocking, kNever };
  int master = -1, slave = -1;  // -1 both when openpty failed
  explicit RawPty(Waits waits = Waits::kBlocking) {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    if (waits == Waits::kNever) {
      ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
      ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
  }
  ~RawPty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  RawPty(const RawPty&) = delete;
  RawPty& operator=(const RawPty&) = delete;
};

}  // namespace testsupport
