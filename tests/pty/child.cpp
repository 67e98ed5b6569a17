#include "tests/pty/child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace pty {
namespace {

long long NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// SIGKILL takes a process out of anything but an uninterruptible sleep in
// the kernel; this long covers a busy machine's scheduling.
constexpr int kKillMs = 10000;

}  // namespace

bool WaitStatus(pid_t pid, int flags, int timeoutMs, int& status, rusage* usage) {
  const long long end = NowUs() + timeoutMs * 1000LL;
  // A ptrace stop comes within microseconds of the last resume, an exit may
  // take seconds: short naps first, growing to 2 ms.
  long long nap = 50;
  for (;;) {
    const pid_t r = ::wait4(pid, &status, flags | WNOHANG, usage);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;  // not a child of this process
    const long long left = end - NowUs();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return false;
    }
    ::usleep(static_cast<useconds_t>(std::min(nap, left)));
    nap = std::min(nap * 2, 2000LL);
  }
}

void KillChild(pid_t pid) {
  if (pid <= 0) return;
  // A child that made itself a session or group leader takes its own
  // children along only when the whole group is killed.
  if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  if (!WaitStatus(pid, 0, kKillMs, status) && ::kill(pid, 0) == 0)
    std::fprintf(stderr, "process %d has not ended %d ms after SIGKILL\n", static_cast<int>(pid), kKillMs);
}

int WaitChild(pid_t pid, int timeoutMs, rusage* usage) {
  int status = 0;
  if (WaitStatus(pid, 0, timeoutMs, status, usage)) return status;
  if (errno == ETIMEDOUT) KillChild(pid);
  return -1;
}

}  // namespace pty
