#pragma once
// Waits on a child process and on what it writes that never wait longer
// than a test says, so a child that hangs fails its test in seconds instead
// of running into ctest's limit. Header only: the unit tests of every layer
// use it, with nothing else of the test tree.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace testsupport {

inline long long MonotonicUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// waitpid(2) with `flags` (__WALL for a ptrace stop, WUNTRACED ...) that never
// waits longer than `timeoutMs`: true with `status` once the child has one to
// report; false when it had none in time (errno ETIMEDOUT, the child left as
// it is) or is no child of this process (ECHILD).
inline bool WaitStatus(pid_t pid, int flags, int timeoutMs, int& status, rusage* usage = nullptr) {
  const long long end = MonotonicUs() + timeoutMs * 1000LL;
  // A ptrace stop comes within microseconds of the last resume, an exit may
  // take seconds: short naps first, growing to 2 ms.
  long long nap = 50;
  for (;;) {
#ifdef __EMSCRIPTEN__
    // The WebAssembly build has no wait4 (nor child processes: its waitpid fails).
    (void)usage;
    const pid_t r = ::waitpid(pid, &status, flags | WNOHANG);
#else
    const pid_t r = ::wait4(pid, &status, flags | WNOHANG, usage);
#endif
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    const long long left = end - MonotonicUs();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return false;
    }
    ::usleep(static_cast<useconds_t>(std::min(nap, left)));
    nap = std::min(nap * 2, 2000LL);
  }
}

// Appends what `fd` gives to `out` until its end (every writer has closed
// it): true then; false when it had not ended within `timeoutMs`.
inline bool ReadToEnd(int fd, int timeoutMs, std::string& out) {
  const long long end = MonotonicUs() + timeoutMs * 1000LL;
  for (;;) {
    const long long left = end - MonotonicUs();
    pollfd p{fd, POLLIN, 0};
    const int ready = left <= 0 ? 0 : ::poll(&p, 1, static_cast<int>((left + 999) / 1000));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// Ends the child now: SIGKILL to it (and its process group when it leads
// one), then reaped; one stuck in the kernel past SIGKILL is told on
// standard error.
inline void KillAndReap(pid_t pid) {
  if (pid <= 0) return;
  // A child that made itself a session or group leader takes its own
  // children along only when the whole group is killed.
  if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  // SIGKILL takes a process out of anything but an uninterruptible sleep in
  // the kernel; this long covers a busy machine's scheduling.
  constexpr int kKillMs = 10000;
  int status = 0;
  if (!WaitStatus(pid, 0, kKillMs, status) && errno == ETIMEDOUT)
    std::fprintf(stderr, "process %d has not ended %d ms after SIGKILL\n", static_cast<int>(pid), kKillMs);
}

// The child's wait(2) status, or -1 when it had not ended within `timeoutMs`
// (it is killed and reaped then) or is no child of this process.
inline int WaitOrKill(pid_t pid, int timeoutMs, rusage* usage = nullptr) {
  int status = 0;
  if (WaitStatus(pid, 0, timeoutMs, status, usage)) return status;
  if (errno == ETIMEDOUT) KillAndReap(pid);
  return -1;
}

}  // namespace testsupport
