// The host core on a virtual clock: the deadlines a program's waits get, the
// late limit, the fresh start after a key wait, the time stopped, the bells
// and what the refreshes show when the host is behind, through the host class
// the window, the web page and the terminal's pictures are built on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/runtime.h"
#include "host/core.h"
#include "host/refresh_host.h"
#include "machine/bios.h"
#include "monitor/refresh.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;

struct VirtualClock : host::Clock {
  std::int64_t now = 0;
  std::int64_t NowNs() const override { return now; }
};

// A host whose sleeps move a virtual clock: each sleep ends at its moment, or
// `lateNs` after it (a starved process), and showing a picture takes
// `presentNs`. A key comes at `keyAtNs` when the program waits for one.
class VirtualHost : public host::RefreshHost {
 public:
  VirtualHost(machine::Machine& pc, VirtualClock& clock) : host::RefreshHost(pc, clock, false), pc_(pc), clock_(clock) {}

  struct Sleep {
    std::int64_t untilNs;
    bool forKey;
  };
  struct Frame {
    std::int64_t atNs;
    int grey;  // red of the cell at column 1, row 1
  };
  std::vector<Sleep> sleeps;
  std::vector<Frame> frames;
  std::vector<unsigned> bells;
  std::int64_t lateNs = 0;
  std::int64_t presentNs = 0;
  std::int64_t keyAtNs = -1;

  host::Core& core() { return core_; }

 private:
  bool SleepUntil(std::int64_t ns, bool stopOnKey) override {
    sleeps.push_back({ns, stopOnKey});
    if (stopOnKey && !pc_.keyboard().Empty()) return false;
    if (ns == monitor::kNever || (stopOnKey && keyAtNs >= 0 && keyAtNs <= ns)) {
      if (keyAtNs < 0) throw dos::ProgramExit{99};  // nobody types: the test's end
      clock_.now = std::max(clock_.now, keyAtNs);
      keyAtNs = -1;
      pc_.keyboard().Push('k');
      return false;
    }
    clock_.now = std::max(clock_.now, ns + lateNs);
    return true;
  }
  void Present(const monitor::Picture& picture) override {
    frames.push_back({clock_.now, picture[(4 * 720 + 4) * 3]});
    clock_.now += presentNs;
  }
  void Ring(unsigned n) override { bells.push_back(n); }

  machine::Machine& pc_;
  VirtualClock& clock_;
};

struct HostRun {
  machine::Machine pc;
  VirtualClock clock;
  VirtualHost host{pc, clock};
};

void Teletype(machine::Machine& pc, char c) {
  machine::Registers r;
  r.ax = static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(c));
  pc.Int10(r);
}

// Behind its deadline by `behindMs` when the program waits 10 ms: within the
// late limit the wait is shortened by it (the run keeps its length), beyond
// it the wait starts from now.
struct LateCase {
  const char* name;
  std::int64_t behindMs;
  std::int64_t fromMs;  // where the wait's span starts
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateLimit : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateLimit, AWaitRunsFromTheLastDeadlineUnlessTooFarBehind) {
  const LateCase& c = GetParam();
  HostRun run;
  run.host.Delay(20);  // deadline 20 ms
  ASSERT_EQ(run.clock.now, 20 * kMs);
  run.clock.now += c.behindMs * kMs;  // drawing, a stall
  const host::Core::Span span = run.host.core().Wait(10);
  EXPECT_EQ(span.fromNs, c.fromMs * kMs);
  EXPECT_EQ(span.untilNs, (c.fromMs + 10) * kMs);
  EXPECT_EQ(run.pc.ClockMs(), 30u) << "the machine's clock counts the waits, not the host's lateness";
}

INSTANTIATE_TEST_SUITE_P(Host, LateLimit,
                         ::testing::Values(LateCase{"on_time", 0, 20}, LateCase{"behind_5ms", 5, 20},
                                           LateCase{"behind_100ms", 100, 20}, LateCase{"behind_101ms", 101, 121},
                                           LateCase{"behind_3s", 3000, 3020}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Host, ARunOfShortWaitsLastsTheirSumWhateverEachSleepOverran) {
  HostRun run;
  run.host.lateNs = 3 * kMs;  // every sleep wakes 3 ms late
  for (int i = 0; i < 100; ++i) run.host.Delay(5);
  // Each wait ends at its own deadline: the lateness of one is taken off the next.
  EXPECT_EQ(run.host.core().DeadlineNs(), 500 * kMs);
  EXPECT_LE(run.clock.now, 503 * kMs);
  EXPECT_EQ(run.pc.ClockMs(), 500u);
}

TEST(Host, AKeyWaitIsNoWaitOfTheProgramsAndTheNextWaitRunsFromTheKey) {
  HostRun run;
  run.host.Delay(100);
  run.host.keyAtNs = 5000 * kMs;
  run.host.WaitForKey();
  EXPECT_EQ(run.pc.keyboard().Pop(), 'k');
  EXPECT_EQ(run.clock.now, 5000 * kMs);
  run.host.Delay(40);
  EXPECT_EQ(run.clock.now, 5040 * kMs) << "not raced through from the deadline before the key";
  EXPECT_EQ(run.pc.ClockMs(), 140u);
}

TEST(Host, TimeStoppedByCtrlZIsAddedToTheWaitUnderWay) {
  HostRun run;
  run.host.Delay(100);
  const host::Core::Span span = run.host.core().Wait(200);
  EXPECT_EQ(span.untilNs, 300 * kMs);
  run.clock.now = 150 * kMs;
  run.host.core().Stopped(2000 * kMs);  // stopped at 150 ms, continued at 2150 ms
  run.clock.now = 2150 * kMs;
  EXPECT_EQ(run.host.core().DeadlineNs(), 2300 * kMs) << "what was left of the wait goes on after fg";
  run.host.Delay(10);
  EXPECT_EQ(run.clock.now, 2310 * kMs) << "the next wait follows on, not started afresh as late";
}

TEST(Host, BellsRingOnceEachBeforeTheNextWait) {
  HostRun run;
  Teletype(run.pc, '\a');
  Teletype(run.pc, 'x');
  Teletype(run.pc, '\a');
  Teletype(run.pc, '\a');
  EXPECT_TRUE(run.host.bells.empty()) << "the program has not waited yet";
  run.host.Delay(10);
  run.host.Delay(10);
  EXPECT_EQ(run.host.bells, (std::vector<unsigned>{3}));
  Teletype(run.pc, '\a');
  run.host.keyAtNs = run.clock.now;
  run.host.WaitForKey();
  EXPECT_EQ(run.host.bells, (std::vector<unsigned>{3, 1}));
}

// A full block in colour 15 at the top left, the cursor hidden, then `steps`
// grey levels of DAC register 63 (the one colour 15 shows), each held `ms`.
void Fade(HostRun& run, int steps, int levelStep, unsigned ms) {
  run.pc.MemWrite(machine::Machine::kTextBase, 0xDB);
  run.pc.MemWrite(machine::Machine::kTextBase + 1, 0x0F);
  run.pc.SetCursorVisible(false);
  for (int step = 0; step < steps; ++step) {
    run.pc.Out(0x3C8, 63);
    for (int i = 0; i < 3; ++i) run.pc.Out(0x3C9, static_cast<std::uint8_t>(step * levelStep));
    run.host.Delay(ms);
  }
}

TEST(Host, OnTimeEveryRefreshOfAFadeIsShownAtItsStart) {
  HostRun run;
  Fade(run, 8, 8, 15);
  ASSERT_EQ(run.host.frames.size(), 8u);
  EXPECT_EQ(run.host.frames[1].atNs, monitor::RefreshStartNs(2)) << "15 ms: the refresh at 28.57 ms";
}

// Showing a picture takes 40 ms (about three refreshes) while the program
// changes the picture every 15 ms: the host shows what is there when it is
// free, never the refreshes gone by, and no picture of a wait already over.
TEST(Host, BehindTheRefreshesTheHostShowsTheStateOfNow) {
  HostRun run;
  run.host.presentNs = 40 * kMs;
  Fade(run, 20, 3, 15);
  ASSERT_GE(run.host.frames.size(), 2u);
  for (std::size_t i = 1; i < run.host.frames.size(); ++i) {
    const std::int64_t gap = run.host.frames[i].atNs - run.host.frames[i - 1].atNs;
    EXPECT_GE(gap, 40 * kMs) << "frame " << i << ": a picture is shown only once the last one is out";
  }
  EXPECT_LT(run.host.frames.size(), 10u) << "the refreshes gone by are not replayed";
  EXPECT_LE(run.clock.now, 300 * kMs + 40 * kMs) << "the run keeps its length";
}

// Where standard output goes, decided once for every host: a terminal is the
// screen; a file, a pipe and /dev/null take the bytes.
struct StdoutCase {
  const char* name;
  int (*open)(const testsupport::TempDir& dir, int& other);  // `other`: a descriptor to close after
  bool screen;
};

int OpenTerminal(const testsupport::TempDir&, int& master) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  return ::open(::ptsname(master), O_RDWR | O_NOCTTY);
}
int OpenFile(const testsupport::TempDir& dir, int&) {
  return ::open((dir.path / "out").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
}
int OpenPipe(const testsupport::TempDir&, int& reader) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  reader = fds[0];
  return fds[1];
}
int OpenNull(const testsupport::TempDir&, int&) { return ::open("/dev/null", O_WRONLY); }

void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.name; }

class StdoutDestination : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(StdoutDestination, OnlyATerminalIsTheScreen) {
  testsupport::TempDir dir;
  int other = -1;
  const int fd = GetParam().open(dir, other);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(host::StdoutIsScreen(fd), GetParam().screen);
  ::close(fd);
  if (other >= 0) ::close(other);
}

INSTANTIATE_TEST_SUITE_P(Host, StdoutDestination,
                         ::testing::Values(StdoutCase{"terminal", OpenTerminal, true}, StdoutCase{"file", OpenFile, false},
                                           StdoutCase{"pipe", OpenPipe, false},
                                           StdoutCase{"dev_null", OpenNull, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
