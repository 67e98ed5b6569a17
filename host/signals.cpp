#include "host/signals.h"

#include <unistd.h>

#include <cstdlib>

namespace host {
namespace {
// The disposition each signal had before its first Catch; read by handlers,
// written before the handler that reads it is installed.
struct sigaction previous[NSIG];
volatile std::sig_atomic_t kept[NSIG];

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void SetDefault(int sig) {
  struct sigaction sa{};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}
}  // namespace

bool Catch(int sig, void (*handler)(int)) {
  if (sig <= 0 || sig >= NSIG) return false;
  struct sigaction now{};
  if (sigaction(sig, nullptr, &now) != 0) return false;
  // Ignored on arrival: the parent's wish (nohup, a job in the background).
  // The signals whose default is to be ignored anyway (SIGCONT, SIGWINCH)
  // say nothing by it and are caught.
  const bool ignoredByDefault = sig == SIGCONT || sig == SIGWINCH || sig == SIGCHLD || sig == SIGURG;
  if (!kept[sig] && now.sa_handler == SIG_IGN && !ignoredByDefault) return false;
  if (!kept[sig]) {
    previous[sig] = now;
    kept[sig] = 1;
  }
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the wait under way returns with EINTR
  return sigaction(sig, &sa, nullptr) == 0;
}

void IgnoreFileSizeSignal() {
  struct sigaction sa{};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGXFSZ, &sa, nullptr);
}

void ActByDefault(int sig) {
  SetDefault(sig);
  Unblock(sig);
  raise(sig);
}

void RaiseAgain(int sig) {
  if (sig > 0 && sig < NSIG && kept[sig] && previous[sig].sa_handler != SIG_IGN) {
    sigaction(sig, &previous[sig], nullptr);
  } else {
    SetDefault(sig);
  }
  Unblock(sig);
  raise(sig);
  // Still here: the disposition put back let the process go on.
  SetDefault(sig);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace host
