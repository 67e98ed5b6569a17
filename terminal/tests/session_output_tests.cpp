// The session's output on a pseudo-terminal whose other end reads nothing
// for a while, as a slow link's: a send never waits for the terminal, the
// link counts as behind while bytes wait in the session, and once the
// terminal reads again every byte comes, once and in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "machine/machine.h"
#include "terminal/capabilities.h"
#include "terminal/session.h"
#include "terminal/tty.h"
#include "tests/support/child_wait.h"
#include "tests/support/raw_pty.h"

namespace {

// Everything the master has now, without waiting.
std::string ReadAvailable(int master) {
  std::string got;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return got;
    char buffer[65536];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

TEST(SessionOutput, ASendNeverWaitsForTheTerminalAndEveryByteComesInOrder) {
  const testsupport::RawPty p;
  ASSERT_GE(p.slave, 0);
  const int flagsBefore = fcntl(p.slave, F_GETFL);
  machine::Machine pc;
  terminal::TerminalSession session(pc, p.slave, terminal::Description{}, terminal::Capabilities{});
  EXPECT_FALSE(session.LinkBehind());

  // Far more than a pseudo-terminal holds: a blocking write would never
  // return with nobody reading, and the test would hang instead of failing.
  std::string sent;
  for (int frame = 0; frame < 64; ++frame) {
    std::string bytes;
    for (int i = 0; bytes.size() < 16 * 1024; ++i) bytes += "<" + std::to_string(frame) + ":" + std::to_string(i) + ">";
    session.Send(bytes);
    sent += bytes;
  }
  EXPECT_TRUE(session.LinkBehind()) << "a megabyte cannot all be in the terminal yet";
  EXPECT_EQ(fcntl(p.slave, F_GETFL), flagsBefore) << "the descriptor is left as it was found";

  std::string got;
  const long long end = testsupport::MonotonicUs() + 20'000'000;
  while (got.size() < sent.size() && testsupport::MonotonicUs() < end) {
    got += ReadAvailable(p.master);
    // The waits are where the session offers what it holds again.
    session.ReadKeysUntil(session.Clock().NowNs() + 1'000'000, false);
  }
  got += ReadAvailable(p.master);
  ASSERT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "bytes lost, doubled or out of order";
  EXPECT_FALSE(session.LinkBehind());
}

// A door on a board's pty with no controlling terminal: the pty opened anew
// by its name is the same terminal, and the flag the output sets on it for
// a write that must not wait stays off the board's descriptor.
TEST(SessionOutput, ThePtyOpenedAnewKeepsItsFlagsToItself) {
  const testsupport::RawPty p;
  ASSERT_GE(p.slave, 0);
  const int own = terminal::OpenTerminalOf(p.slave);
  ASSERT_GE(own, 0);
  const int boardsFlags = fcntl(p.slave, F_GETFL);
  ASSERT_EQ(fcntl(own, F_SETFL, fcntl(own, F_GETFL) | O_NONBLOCK), 0);
  EXPECT_EQ(fcntl(p.slave, F_GETFL), boardsFlags);
  EXPECT_FALSE(fcntl(p.slave, F_GETFL) & O_NONBLOCK);
  ASSERT_EQ(write(own, "ok", 2), 2);
  std::string got;
  const long long end = testsupport::MonotonicUs() + 10'000'000;
  while (got.size() < 2 && testsupport::MonotonicUs() < end) {
    pollfd w{p.master, POLLIN, 0};
    if (poll(&w, 1, 100) > 0) got += ReadAvailable(p.master);
  }
  EXPECT_EQ(got, "ok") << "written on the descriptor opened anew, read at the pty's other end";
  close(own);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_EQ(terminal::OpenTerminalOf(pipeEnds[0]), -1) << "a pipe is no terminal";
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

}  // namespace
