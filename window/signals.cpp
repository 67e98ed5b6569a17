#include "window/signals.h"

#include <cstdlib>
#include <initializer_list>

#include "display/textfile.h"

namespace window {
namespace {
volatile std::sig_atomic_t ending = 0;

void OnEnding(int sig) { ending = sig; }

void OnFault(int sig) {
  dos::FlushOpenFilesNow();
  RaiseAgain(sig);
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the wait under way must see the signal
  sigaction(sig, &sa, nullptr);
}
}  // namespace

void InstallSignalHandlers() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) Install(sig, OnEnding);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Install(sig, OnFault);
}

int EndingSignal() { return ending; }

void RaiseAgain(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
  std::_Exit(128 + sig);
}

}  // namespace window
