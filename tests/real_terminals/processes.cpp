#include "tests/real_terminals/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "tests/pty/child.h"

namespace real_terminals {
namespace {

void ApplyEnvironment(const Environment& env) {
  for (const std::string& e : env) {
    const std::size_t eq = e.find('=');
    if (eq == std::string::npos) ::unsetenv(e.c_str());
    else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

// In the child: a process group of its own, signals as a new process has
// them, standard input from /dev/null and standard output to `out`.
[[noreturn]] void Exec(const std::vector<std::string>& argv, int out) {
  ::setpgid(0, 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGPIPE, SIGCHLD}) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::dup2(::open("/dev/null", O_RDONLY), 0);
  ::dup2(out, 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

}  // namespace

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

pid_t Start(const std::vector<std::string>& argv, const Environment& env, const std::string& logFile) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = logFile.empty() ? ::open("/dev/null", O_WRONLY)
                                    : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 2);
    // These are X programs on the test's own server: a Wayland server of the
    // caller's (kitty takes one first) is not theirs to use.
    ::unsetenv("WAYLAND_DISPLAY");
    ApplyEnvironment(env);
    Exec(argv, out);
  }
  ::setpgid(pid, pid);  // also from here, so a Stop right away reaches the group
  return pid;
}

void Stop(pid_t pid, int graceMs) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  pty::WaitChild(pid, graceMs);  // SIGKILL to the group when the time is up
}

std::string RunForOutput(const std::vector<std::string>& argv, int* status, int timeoutMs) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(out[0]);
    Exec(argv, out[1]);
  }
  ::setpgid(pid, pid);
  ::close(out[1]);
  std::string text;
  const long long end = NowMs() + timeoutMs;
  for (;;) {
    const long long left = end - NowMs();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[65536];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  const int s = pty::WaitChild(pid, static_cast<int>(std::max(0LL, end - NowMs())));
  if (status) *status = s;
  return text;
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t c; in >> c;) children.push_back(c);
  return children;
}

}  // namespace real_terminals
