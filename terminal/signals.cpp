#include "terminal/signals.h"

// A handler may run between any two instructions of the program, so it calls
// only what is async-signal-safe (write, tcsetattr, sigprocmask, raise,
// clock_gettime) and reads only what is whole whenever it looks:
// - The bytes that give the terminal back (the cursor to its place, colours
//   reset, the cursor shown) change with every frame. They are kept in two
//   buffers and a new set goes into the one not in use before the index flips,
//   so a handler always finds a complete set.
// - An ending signal writes out the program's open files first (a text file
//   holds its buffer while a signal comes in; the file writer blocks signals
//   while a buffer goes to disk, so nothing is written twice), then gives the
//   terminal back, then puts the default action back, unblocks the signal and
//   raises it again: the process ends by that signal, and the shell or parent
//   sees the status it expects (and a core where there is one).
// - SIGTSTP gives the terminal back and stops the process by the default
//   action in the handler itself; the raise returns after SIGCONT, and the
//   handler puts itself back, notes how long it was stopped and that the host
//   must take raw mode again and repaint. errno is kept for the code it broke
//   into.


#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "display/textfile.h"
#include "display/write_all.h"
#include "terminal/tty.h"

namespace terminal {

volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumed = 0;

namespace {
int tty = -1;

// Two buffers, so a handler always finds a whole one while the other is
// being written.
// Room for a whole text picture in 24-bit colour: when the host shows
// pixels, it is what the terminal is left with.
struct Bytes {
  char bytes[128 * 1024];
  std::size_t size;
  void Set(const std::string& s) {
    size = std::min(s.size(), sizeof bytes);
    std::memcpy(bytes, s.data(), size);
  }
};
struct Leaving {
  Bytes atExit, bySignal;
};
Leaving leaving[2];
std::atomic<int> current{0};
std::atomic<long long> stoppedNs{0};

long long MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);  // async-signal-safe
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

void GiveBack(bool bySignal) {
  const Leaving& l = leaving[current.load()];
  const Bytes& b = bySignal ? l.bySignal : l.atExit;
  dos::WriteAll(tty, b.bytes, b.size);
  RestoreModes();
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEnding(int sig) {
  dos::FlushOpenFilesNow();
  GiveBack(true);
  std::signal(sig, SIG_DFL);
  Unblock(sig);
  std::raise(sig);
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait must see the signal and act on it
  sigaction(sig, &sa, nullptr);
}

void OnStop(int) {
  const int saved = errno;
  const long long stopped = MonotonicNs();
  GiveBack(true);
  std::signal(SIGTSTP, SIG_DFL);
  Unblock(SIGTSTP);
  std::raise(SIGTSTP);  // stops here until SIGCONT
  Install(SIGTSTP, OnStop);
  stoppedNs += MonotonicNs() - stopped;
  resumed = 1;
  errno = saved;
}

void OnContinue(int) { resumed = 1; }
void OnResize(int) { resized = 1; }
}  // namespace

void SetLeavingBytes(const std::string& atExit, const std::string& bySignal) {
  const int next = 1 - current.load();
  leaving[next].atExit.Set(atExit);
  leaving[next].bySignal.Set(bySignal);
  current.store(next);
}

void LeaveTerminal() { GiveBack(false); }

long long TakeStoppedNs() { return stoppedNs.exchange(0); }

void InstallSignalHandlers(int ttyFd) {
  tty = ttyFd;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    Install(sig, OnEnding);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
}

}  // namespace terminal
