#pragma once
// The time a caller may stay in a door: the minutes the board has left them
// and an idle limit the sysop sets, counted on the host's monotonic clock.
// A minute before either runs out the caller is warned once; when one runs
// out the program is ended as a hang-up ends it.
#include <cstdint>
#include <string>

namespace door {

class TimeLimit {
 public:
  static constexpr std::int64_t kNoLimit = -1;
  static constexpr std::int64_t kWarnAheadNs = 60'000'000'000;

  // `stayNs` and `idleNs` from `startNs`; kNoLimit for none.
  TimeLimit(std::int64_t startNs, std::int64_t stayNs, std::int64_t idleNs);

  enum class Step { kNone, kWarnStay, kWarnIdle, kEndStay, kEndIdle };
  // What is due at `nowNs`; each warning comes once (again for idleness after
  // a key), the end at every call once due.
  Step At(std::int64_t nowNs);
  // The caller typed: the idle count starts again.
  void Key(std::int64_t nowNs);
  // The next moment At has something to say; kNoLimit when never.
  std::int64_t NextNs() const;

  // The lines the caller is sent.
  static std::string Text(Step step);

 private:
  std::int64_t stayEndNs_, idleNs_, idleEndNs_;
  bool stayWarned_ = false, idleWarned_ = false;
};

}  // namespace door
