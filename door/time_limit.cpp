/*
 * Keeps two deadlines, for the stay and for idleness, as absolute times with a negative value for
 * none. The caller asks NextNs when to look again, passes the time to At, and reports keys through
 * Key, which moves only the idle deadline.
 */
#include "door/time_limit.h"

#include <algorithm>

namespace door {

TimeLimit::TimeLimit(std::int64_t startNs, std::int64_t stayNs, std::int64_t idleNs)
    : stayEndNs_(stayNs < 0 ? kNoLimit : startNs + stayNs),
      idleNs_(idleNs),
      idleEndNs_(idleNs < 0 ? kNoLimit : startNs + idleNs) {}

void TimeLimit::Key(std::int64_t nowNs) {
  if (idleNs_ < 0) return;
  idleEndNs_ = nowNs + idleNs_;
  idleWarned_ = false;
}

TimeLimit::Step TimeLimit::At(std::int64_t nowNs) {
  // The ends are tested before the warnings, so a late call gets the end and no stale warning.
  if (stayEndNs_ >= 0 && nowNs >= stayEndNs_) return Step::kEndStay;
  if (idleEndNs_ >= 0 && nowNs >= idleEndNs_) return Step::kEndIdle;
  // When both warnings are due, this one comes first and the idle one at the next call.
  if (stayEndNs_ >= 0 && !stayWarned_ && nowNs >= stayEndNs_ - kWarnAheadNs) {
    stayWarned_ = true;
    return Step::kWarnStay;
  }
  if (idleEndNs_ >= 0 && !idleWarned_ && nowNs >= idleEndNs_ - kWarnAheadNs) {
    idleWarned_ = true;
    return Step::kWarnIdle;
  }
  return Step::kNone;
}

std::int64_t TimeLimit::NextNs() const {
  std::int64_t next = kNoLimit;
  auto take = [&next](std::int64_t t) {
    if (t >= 0 && (next < 0 || t < next)) next = t;
  };
  // Held at 0 because take reads a negative time as no limit: a stay of 30 seconds from 0 would
  // put the warning at -30.
  if (stayEndNs_ >= 0) take(stayWarned_ ? stayEndNs_ : std::max<std::int64_t>(0, stayEndNs_ - kWarnAheadNs));
  if (idleEndNs_ >= 0) take(idleWarned_ ? idleEndNs_ : std::max<std::int64_t>(0, idleEndNs_ - kWarnAheadNs));
  return next;
}

std::string TimeLimit::Text(Step step) {
  switch (step) {
    case Step::kWarnStay: return "One minute of your time on the board is left.";
    case Step::kWarnIdle: return "No key for a while: in one minute you go back to the board.";
    case Step::kEndStay: return "Your time on the board is up. Every answer you gave is kept.";
    case Step::kEndIdle: return "No key for too long. Every answer you gave is kept.";
    case Step::kNone: break;
  }
  return {};
}

}  // namespace door
