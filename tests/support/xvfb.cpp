/*
 * Starts an X server as a child process and learns its display number over a pipe. The parent
 * collects digits until a newline, the end of the pipe or the deadline. With no digits the child
 * is killed and the call throws; otherwise ending the process is up to the caller.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/pty/child.h"

namespace testsupport {
namespace {

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Xvfb StartXvfb(const std::string& screen, int timeoutMs) {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
  const std::string fd = std::to_string(ready[1]);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    // Signals as a new process has them: a test may block or ignore some.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGPIPE, SIGCHLD}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // The pipe's writing end must stay open across exec, since Xvfb gets its number as text.
    for (int other = 3; other < 256; ++other)
      if (other != ready[1]) ::close(other);
    ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  std::string number;
  const long long end = NowMs() + timeoutMs;
  // Each byte gets only the time still left. A failed exec closes the last writing end, so read
  // returns 0 and the wait ends early.
  for (;;) {
    const long long left = end - NowMs();
    pollfd p{ready[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char c;
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(ready[0]);
  if (number.empty()) {
    pty::KillChild(pid);
    throw std::runtime_error("Xvfb did not start");
  }
  return {pid, ":" + number};
}

}  // namespace testsupport
