#include "tools/pictures/moments.h"

#include <algorithm>

#include "tpal/tpal.h"

namespace pictures {

void Settle(monitor::Snapshot& shot) { std::copy(std::begin(tpal::workPalette.bytes), std::end(tpal::workPalette.bytes), shot.dac.begin()); }

void WaitCatcher::Attach(headless::HeadlessHost& host, const machine::Machine& pc, Timeline* timeline) {
  host.onDelay = [this, &pc, timeline](unsigned ms) {
    const int nth = ++seen_[ms];
    monitor::Snapshot shot = monitor::TakeSnapshot(pc);
    if (timeline) timeline->Hold(shot, ms);
    for (const WaitMoment& m : moments_) {
      if (m.ms != ms || m.nth != nth) continue;
      monitor::Snapshot s = shot;
      if (m.settled) Settle(s);
      out_.push_back({m.name, s});
    }
  };
}

}  // namespace pictures
