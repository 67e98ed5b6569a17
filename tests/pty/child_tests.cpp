// The harness never waits on a child longer than it is told: a child that
// does not end is killed, with whatever it started in its group.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/pty/child.h"
#include "tests/support/child_wait.h"
#include "tests/pty/pty_harness.h"
#include "tests/support/temp_dir.h"

namespace {

pid_t Spawn(const char* script, bool ownGroup) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (ownGroup) ::setpgid(0, 0);
    ::execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (ownGroup) ::setpgid(pid, pid);
  return pid;
}

// Gone, or a zombie no one has reaped yet: nothing runs.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  if (!(stat >> pidText >> name >> state)) return false;
  return state != "Z" && state != "X";
}

bool EndsWithin(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (!Running(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

long long MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

TEST(WaitChild, ChildThatEndsGivesItsStatus) {
  const pid_t pid = Spawn("exit 7", false);
  const int status = pty::WaitChild(pid, 20000);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(WaitChild, WedgedChildIsKilledWhenTheTimeIsUpWithItsGroup) {
  testsupport::TempDir dir;
  const std::string pidFile = (dir.path / "grandchild").string();
  const pid_t pid = Spawn(("sleep 600 & echo $! > " + pidFile + "; wait").c_str(), true);
  pid_t grandchild = 0;
  for (int i = 0; i < 2000 && grandchild == 0; ++i) {
    std::ifstream(pidFile) >> grandchild;
    if (grandchild == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GT(grandchild, 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pty::WaitChild(pid, 300), -1);
  EXPECT_LT(MsSince(start), 10000) << "ended in time, not after the child";
  EXPECT_EQ(::kill(pid, 0), -1) << "reaped";
  EXPECT_TRUE(EndsWithin(grandchild, 10000)) << "what it started goes too";
}

// WaitStatus gives a stop as it comes, and past its time leaves a child
// that has nothing to report running, for the caller to deal with.
TEST(WaitStatus, GivesAStopAndLeavesARunningChildAlone) {
  const pid_t pid = Spawn("kill -STOP $$; exec sleep 600", true);
  int status = 0;
  ASSERT_TRUE(testsupport::WaitStatus(pid, WUNTRACED, 20000, status));
  EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGSTOP) << status;
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(testsupport::WaitStatus(pid, 0, 300, status)) << "sleep 600 has not ended";
  EXPECT_EQ(errno, ETIMEDOUT);
  EXPECT_GE(MsSince(start), 300);
  EXPECT_LT(MsSince(start), 10000);
  EXPECT_TRUE(Running(pid)) << "left as it was";
  pty::KillChild(pid);
  EXPECT_FALSE(testsupport::WaitStatus(pid, 0, 300, status)) << "reaped already";
  EXPECT_EQ(errno, ECHILD);
}

TEST(WaitChild, RunWithoutTerminalKillsAProgramThatDoesNotEnd) {
  const auto start = std::chrono::steady_clock::now();
  const pty::Outcome o = pty::RunWithoutTerminal({"/bin/sh", "-c", "echo started; exec sleep 600"}, "", 300);
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.stdoutText, "started\n");
  EXPECT_LT(MsSince(start), 10000);
}

}  // namespace
