// Giving the terminal back, in a child process on a pseudo-terminal of its
// own (the handlers and the saved modes are the process's).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "terminal/signals.h"
#include "terminal/tty.h"
#include "tests/support/child_wait.h"

namespace {

// The leaving bytes can be a whole text picture in 24-bit colour after a
// picture of pixels: however long, they go out whole and once, the reset at
// their end too, and the modes come back; a second way out finds the
// terminal given back and sends nothing.
TEST(LeavingTerminal, LongLeavingBytesGoOutWholeOnceWithTheirReset) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string picture;
  for (int i = 0; picture.size() < 400 * 1024; ++i) picture += "\x1b[38;2;" + std::to_string(i % 256) + ";1;2m#";
  const std::string reset = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[25;1H\r\n";
  const std::string leaving = picture + reset;
  termios cooked;
  ASSERT_EQ(::tcgetattr(slave, &cooked), 0);
  cooked.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes as sent, no CR added to the LF
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &cooked), 0);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    terminal::InstallSignalHandlers(slave);
    if (!terminal::EnterRawMode(slave)) _exit(10);
    if (!terminal::HoldsTerminal()) _exit(11);
    terminal::SetLeavingBytes(leaving, "by signal");
    terminal::LeaveTerminal();
    terminal::LeaveTerminal();
    termios now;
    if (::tcgetattr(slave, &now) != 0) _exit(12);
    if (terminal::HoldsTerminal()) _exit(13);
    _exit(now.c_lflag == cooked.c_lflag && now.c_iflag == cooked.c_iflag ? 0 : 14);
  }
  ::close(slave);
  std::string got;
  int status = -1;
  // The child writes a few bytes and ends; this long allows for a busy machine.
  const long long end = testsupport::MonotonicUs() + 20'000'000;
  for (bool ended = false; !ended;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 200) > 0) {
      char buffer[65536];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
    }
    ended = testsupport::WaitStatus(pid, 0, 0, status);
    if (!ended && testsupport::MonotonicUs() >= end) {
      testsupport::KillAndReap(pid);
      ::close(master);
      FAIL() << "the child had not ended within 20 s; it wrote " << got.size() << " bytes";
    }
  }
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(got.size(), leaving.size());
  EXPECT_TRUE(got == leaving) << "the bytes differ";
}

}  // namespace
