#include "terminal/signals.h"

// The handlers keep host/signals.h's rules. Here:
// - The bytes that give the terminal back (the cursor to its place, colours
//   reset, the cursor shown) change with every frame. They are kept in two
//   sets and a new one goes into the set not in use before the index flips,
//   so a handler always finds a complete set. A set grows to what it is
//   given, in the program's own flow while the other is the one in use:
//   nothing is cut, so the reset at their end always goes out.
// - An ending signal writes out the program's open files first, then gives
//   the terminal back, then ends the process by the signal (RaiseAgain).
// - SIGTSTP gives the terminal back and stops the process by the default
//   action in the handler itself; that returns after SIGCONT, and the
//   handler puts itself back, notes how long it was stopped and that the
//   host must take raw mode again and repaint.
// - The terminal is given back only while this process holds it in raw
//   mode, and with SIGTTOU blocked: from the background (a job stopped, put
//   in the background and ended there) giving back the modes would otherwise
//   stop the process instead of letting it end.

#include <atomic>
#include <cerrno>
#include <ctime>

#include "display/textfile.h"
#include "host/clock.h"
#include "host/signals.h"
#include "terminal/tty.h"

namespace terminal {

volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumed = 0;

namespace {
int tty = -1;

struct Leaving {
  std::string atExit, bySignal;
};
Leaving leaving[2];
std::atomic<int> current{0};
std::atomic<long long> stoppedNs{0};

void GiveBack(bool bySignal) {
  if (!HoldsTerminal()) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  const Leaving& l = leaving[current.load()];
  const std::string& b = bySignal ? l.bySignal : l.atExit;
  WriteWire(tty, b.data(), b.size());
  RestoreModes();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void OnEnding(int sig) {
  dos::FlushOpenFilesNow();
  GiveBack(true);
  host::RaiseAgain(sig);
}

void OnStop(int) {
  const int saved = errno;
  const long long stopped = host::MonotonicNs();
  GiveBack(true);
  host::ActByDefault(SIGTSTP);  // stops here until SIGCONT
  host::Catch(SIGTSTP, OnStop);
  stoppedNs += host::MonotonicNs() - stopped;
  resumed = 1;
  errno = saved;
}

void OnContinue(int) { resumed = 1; }
void OnResize(int) { resized = 1; }
}  // namespace

void SetLeavingBytes(const std::string& atExit, const std::string& bySignal) {
  const int next = 1 - current.load();
  // A handler writes them as they stand: a link's encoding is done here.
  leaving[next].atExit = OnTheWire(atExit);
  leaving[next].bySignal = OnTheWire(bySignal);
  current.store(next);
}

void LeaveTerminal() { GiveBack(false); }

long long TakeStoppedNs() { return stoppedNs.exchange(0); }

void InstallSignalHandlers(int ttyFd) {
  tty = ttyFd;
  host::IgnoreFileSizeSignal();
  for (int sig : host::kEndingSignals) host::Catch(sig, OnEnding);
  for (int sig : host::kFaultSignals) host::Catch(sig, OnEnding);
  host::Catch(SIGTSTP, OnStop);
  host::Catch(SIGCONT, OnContinue);
  host::Catch(SIGWINCH, OnResize);
}

}  // namespace terminal
