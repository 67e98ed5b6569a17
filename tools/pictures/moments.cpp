/*
 * Snapshots the machine at each host delay, for the timeline and named pictures.
 */
#include "tools/pictures/moments.h"

namespace pictures {

void WaitCatcher::Attach(headless::HeadlessHost& host, const machine::Machine& pc, Timeline* timeline) {
  // The hook holds this, pc and timeline by address, so they must outlive it.
  host.onDelay = [this, &pc, timeline](unsigned ms) {
    const int nth = ++seen_[ms];
    monitor::Snapshot shot = monitor::TakeSnapshot(pc);
    if (timeline) timeline->Hold(shot, ms);
    for (const WaitMoment& m : moments_)
      if (m.ms == ms && m.nth == nth) out_.push_back({m.name, shot});
  };
}

}  // namespace pictures
