/*
 * Ties the host's clock to the machine's waits and bells, and hands the showing to the monitor.
 */
#include "host/core.h"

#include <unistd.h>

namespace host {

bool StdoutIsScreen(int fd) { return ::isatty(fd) == 1; }

Core::Span Core::Wait(unsigned ms) {
  pc_.AdvanceClock(ms);
  const std::int64_t now = NowNs();
  // At 70 ms late the old deadline stands, so a 30 ms wait is already over; at 150 ms late it runs
  // its full 30 ms from now.
  if (now - deadlineNs_ > kLateLimitNs) deadlineNs_ = now;
  const std::int64_t from = deadlineNs_;
  deadlineNs_ += static_cast<std::int64_t>(ms) * kNsPerMs;
  return {from, deadlineNs_};
}

unsigned Core::TakeBells() {
  // Unsigned subtraction stays right if the counter wraps.
  const unsigned n = pc_.Bells() - rung_;
  rung_ = pc_.Bells();
  return n;
}

bool Core::ShowUntil(std::int64_t fromNs, std::int64_t untilNs, const std::function<bool(std::int64_t)>& sleepUntil,
                     const std::function<void(const monitor::Picture&)>& present) {
  return monitor::ShowUntil(monitor_, pc_, fromNs, untilNs, sleepUntil, present, [this] { return NowNs(); });
}

const monitor::Picture* Core::ScanNow() { return monitor_.Scan(pc_, monitor::RefreshAt(NowNs())); }

}  // namespace host
