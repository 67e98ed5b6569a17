#include "tests/pty/child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pty {
namespace {

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void KillChild(pid_t pid) {
  if (pid <= 0) return;
  // A child that made itself a session or group leader takes its own
  // children along only when the whole group is killed.
  if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

int WaitChild(pid_t pid, int timeoutMs, rusage* usage) {
  const long long end = NowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    const pid_t r = ::wait4(pid, &status, WNOHANG, usage);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return -1;  // not a child of this process
    if (NowMs() >= end) {
      KillChild(pid);
      return -1;
    }
    ::usleep(2000);
  }
}

}  // namespace pty
