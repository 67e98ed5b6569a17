#include "monitor/monitor.h"

#include <algorithm>

namespace monitor {

std::int64_t Monitor::NextChange(const machine::Machine& pc, std::int64_t n) {
  if (!scanned_ || !(TakeSnapshot(pc) == *scanned_)) return n;
  if (!scanned_->HasCursor()) return kNever;
  return Lit(n) != scannedLit_ ? n : NextBlinkEdge(n);
}

const Picture* Monitor::Scan(const machine::Machine& pc, std::int64_t n) {
  Snapshot shot = TakeSnapshot(pc);
  const bool sameState = scanned_ && shot == *scanned_;
  if (!sameState) {
    scanned_ = std::move(shot);
    other_.clear();
  }
  const bool lit = Lit(n);
  if (sameState && lit == scannedLit_) return nullptr;
  Picture next;
  if (sameState) {
    // Only the blink turned: the state's other picture, drawn once.
    if (other_.empty()) other_ = Render(*scanned_, lit);
    next = std::move(other_);
    other_ = shown_;
  } else {
    next = Render(*scanned_, lit);
  }
  scannedLit_ = lit;
  if (next == shown_) return nullptr;  // a change nobody can see (an unused DAC register)
  shown_ = std::move(next);
  ++frames_;
  return &shown_;
}

bool ShowUntil(Monitor& monitor, const machine::Machine& pc, std::int64_t fromNs, std::int64_t untilNs,
               const std::function<bool(std::int64_t)>& waitUntil,
               const std::function<void(const Picture&)>& present, const std::function<std::int64_t()>& nowNs) {
  std::int64_t n = FirstRefreshAtOrAfter(fromNs);
  for (;;) {
    n = monitor.NextChange(pc, n);
    if (n == kNever || (untilNs != kNever && RefreshStartNs(n) >= untilNs)) break;
    if (!waitUntil(RefreshStartNs(n))) return false;
    if (nowNs) {
      const std::int64_t now = nowNs();
      if (untilNs != kNever && now >= untilNs) break;
      n = std::max(n, RefreshAt(now));
    }
    if (const Picture* picture = monitor.Scan(pc, n)) present(*picture);
    ++n;
  }
  return waitUntil(untilNs);
}

}  // namespace monitor
