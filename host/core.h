#pragma once
// host/: what every host shares, below the hosts: the clock, the waits'
// deadlines, the bells, standard output's destination, a run's end as a
// status (run.h), the wait shown refresh by refresh (refresh_host.h) and the
// signals. It includes dos/, machine/ and monitor/; the hosts include it,
// and it includes no host.
//
// What every host does the same way, whatever shows the machine.
//
// Time. A wait of the program's ends at an absolute deadline on the host's
// clock (clock.h), each deadline the one before plus the wait, not now plus
// the wait: what drawing and reading keys took comes out of the next wait,
// so a run lasts the sum of its waits however slow the display. Behind by
// more than kLateLimitNs (the process starved, a browser tab held back, a
// stop not seen), the deadline starts afresh from now instead of racing
// through the waits to catch up. A wait for a key is no wait of the
// program's: once the key has come the deadline starts afresh. The time the
// process spent stopped (Ctrl+Z) is added to the deadline: after fg, the
// wait under way goes on for what was left of it. The machine's own clock
// moves on by each wait, whatever the host's clock did.
//
// Bells. The machine counts the bell characters written to the screen; the
// host rings those it has not rung yet, once, before the wait that follows.
//
// Standard output. A terminal is the screen, as on DOS (the BIOS's teletype
// writes the text into the picture); anything else (a file, a pipe,
// /dev/null) takes the bytes.
//
// Threads. Everything here runs on the program's thread; the hosts' signal
// handlers only note what came, and the host acts on it at its next wait.
#include <cstdint>
#include <functional>

#include "host/clock.h"
#include "machine/machine.h"
#include "monitor/monitor.h"

namespace host {

// True when standard output at `fd` is the screen: a terminal.
bool StdoutIsScreen(int fd);

class Core {
 public:
  static constexpr std::int64_t kLateLimitNs = 100 * kNsPerMs;

  // The clock is read only from the first wait on: a host may hand over one
  // it has not made yet (a member made after its bases); its time 0 is the
  // first deadline.
  Core(machine::Machine& pc, const Clock& clock) : pc_(pc), clock_(clock) {}

  std::int64_t NowNs() const { return clock_.NowNs(); }

  // The span of the host's clock a wait of `ms` covers.
  struct Span {
    std::int64_t fromNs, untilNs;
  };
  // The program waits `ms`: the machine's clock moves on by it and the
  // deadline by it from the last one (or from now, when that is too far
  // behind).
  Span Wait(unsigned ms);
  // Time that was no wait of the program's has passed (a key was waited
  // for, a start-up): the next wait runs from now.
  void StartAfresh() { deadlineNs_ = NowNs(); }
  // The process was stopped this long: the deadline moves on by it.
  void Stopped(std::int64_t ns) { deadlineNs_ += ns; }
  std::int64_t DeadlineNs() const { return deadlineNs_; }

  // The bells the program wrote since the last call.
  unsigned TakeBells();
  bool BellsPending() const { return pc_.Bells() != rung_; }

  // Shows the machine refresh by refresh over [fromNs, untilNs) of the host's
  // clock (untilNs monitor::kNever: until a key), as the card's monitor shows
  // it (monitor::ShowUntil), catching up when the host is behind.
  bool ShowUntil(std::int64_t fromNs, std::int64_t untilNs, const std::function<bool(std::int64_t)>& sleepUntil,
                 const std::function<void(const monitor::Picture&)>& present);
  // The picture of the refresh under way, when it differs from the last one
  // shown (null otherwise): for a picture that must go out now.
  const monitor::Picture* ScanNow();
  const monitor::Monitor& Monitor() const { return monitor_; }

  machine::Machine& pc() { return pc_; }

 private:
  machine::Machine& pc_;
  const Clock& clock_;
  std::int64_t deadlineNs_ = 0;
  unsigned rung_ = 0;
  monitor::Monitor monitor_;
};

}  // namespace host
