/*
 * Checks how the terminal code decides that a link has fallen behind, so that frames can be held
 * back, and how the held frames' cells are merged. Two signals are covered: bytes still queued in
 * a pseudo-terminal, and a status question whose answer has not come back. Bytes sent go into
 * LinkQueue, which returns the question to append. ReplySorter counts the answers, and that count
 * is handed back to LinkQueue with a time in nanoseconds.
 */
#include "terminal/link_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "terminal/pixels/probe.h"
#include "tests/support/raw_pty.h"

namespace {

TEST(LinkQueue, APseudoTerminalIsBehindOnceItsBufferIsFullAndCaughtUpOnceRead) {
  const testsupport::RawPty p(testsupport::RawPty::Waits::kNever);
  ASSERT_GE(p.slave, 0);
  EXPECT_FALSE(terminal::LookAtLink(p.slave).Behind());
  const std::string chunk(1000, 'x');
  std::size_t written = 0;
  // The cap turns a pseudo-terminal that never fills into a failed assertion instead of an endless
  // loop.
  while (written < 10'000'000) {
    const ssize_t n = write(p.slave, chunk.data(), chunk.size());
    if (n < 0) {
      ASSERT_EQ(errno, EAGAIN);
      break;
    }
    // A write may be accepted only in part, so the total adds what was taken, not the chunk's
    // size.
    written += static_cast<std::size_t>(n);
  }
  ASSERT_LT(written, 10'000'000u) << "the pseudo-terminal never filled";
  EXPECT_TRUE(terminal::LookAtLink(p.slave).Behind());
  char buffer[65536];
  std::size_t read = 0;
  while (read < written) {
    const ssize_t n = ::read(p.master, buffer, sizeof buffer);
    if (n <= 0) break;
    read += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(read, written);
  EXPECT_FALSE(terminal::LookAtLink(p.slave).Behind());
}

TEST(LinkQueue, AsksAfterEachKilobyteOfFramesAndIsBehindUntilTheTerminalAnswers) {
  const testsupport::RawPty p(testsupport::RawPty::Waits::kNever);
  ASSERT_GE(p.slave, 0);
  terminal::LinkQueue link(p.slave, true);
  terminal::ReplySorter replies;
  EXPECT_EQ(link.Sent(600, 0, true), "");
  EXPECT_FALSE(link.Behind(replies.Answers().statusReports, 0));
  EXPECT_EQ(link.Sent(200, 0, false), "") << "a frame sent whatever the link carries no question";
  // The 200 bytes still count: 600 + 200 + 300 = 1100 passes a kilobyte, while 600 + 300 = 900
  // would not.
  EXPECT_EQ(link.Sent(300, 0, true), "\x1b[5n");
  EXPECT_TRUE(link.Awaiting(replies.Answers().statusReports));
  // Nothing is written to the pseudo-terminal in this test, so only the open question can make the
  // link behind.
  EXPECT_TRUE(link.Behind(replies.Answers().statusReports, 1'000'000));

  // The answer is the terminal's, never a key; keys around it stay keys.
  std::string keys;
  replies.Feed(std::string("a\x1b[0nb"), keys);
  EXPECT_EQ(keys, "ab");
  EXPECT_EQ(replies.Answers().statusReports, 1u);
  EXPECT_FALSE(link.Behind(replies.Answers().statusReports, 2'000'000));
  EXPECT_EQ(link.Sent(100, 0, true), "") << "the count starts again after a question";

  // No answer for half a minute: a terminal that does not answer, no
  // longer waited for.
  EXPECT_EQ(link.Sent(1024, 5'000'000'000, true), "\x1b[5n");
  // One answer is in, but this second question needs a second. The limit is exclusive: one
  // nanosecond earlier still waits.
  EXPECT_TRUE(link.Behind(1, 5'000'000'000 + terminal::LinkQueue::kAnswerGiveUpNs - 1));
  EXPECT_FALSE(link.Behind(1, 5'000'000'000 + terminal::LinkQueue::kAnswerGiveUpNs));
  EXPECT_EQ(link.Sent(5000, 0, true), "") << "nor asked again";
}

TEST(LinkQueue, ForgetsTheAnswersAwaitedWhenTheShellHadTheTerminal) {
  const testsupport::RawPty p(testsupport::RawPty::Waits::kNever);
  ASSERT_GE(p.slave, 0);
  terminal::LinkQueue link(p.slave, true);
  EXPECT_EQ(link.Sent(2000, 0, true), "\x1b[5n");
  EXPECT_TRUE(link.Awaiting(0));
  link.Forget(0);
  // The answer count is 0 before and after, so only Forget can have ended the wait.
  EXPECT_FALSE(link.Awaiting(0));
  EXPECT_FALSE(link.Behind(0, 0));
  // A link never told of, or a terminal that answered nothing at start, asks nothing.
  EXPECT_FALSE(terminal::LinkQueue().Behind(0, 0));
  terminal::LinkQueue silent(p.slave, false);
  EXPECT_EQ(silent.Sent(5000, 0, true), "");
  EXPECT_FALSE(silent.Behind(0, 0));
}

TEST(HeldCells, TheCellsOfEveryFrameHeldGoTogetherOnce) {
  terminal::HeldCells held;
  EXPECT_FALSE(held.Any());
  held.Add({{2, 1, 3, 1}, {0, 0, 0, 5}});
  held.Add({{2, 2, 3, 1}, {78, 24, 5, 5}});
  ASSERT_TRUE(held.Any());
  const std::vector<render::Rect> rects = held.Take();
  // Rows 1 and 2 at the same columns join into one rectangle two high, the zero-width one
  // vanishes, and the 5x5 at column 78, row 24 is cut to the 2x1 inside 80x25.
  EXPECT_EQ(rects, (std::vector<render::Rect>{{2, 1, 3, 2}, {78, 24, 2, 1}}));
  EXPECT_FALSE(held.Any());
  EXPECT_TRUE(held.Take().empty());
}

}  // namespace
