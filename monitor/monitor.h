#pragma once
// monitor/: what a monitor on the card shows, refresh by refresh, and what
// changed since the last picture. It includes machine/ and render/; the hosts
// that show the card's pixels and the picture tools include it.
//
// A monitor on the card, refresh by refresh: what each refresh shows (the text
// screen as the renderer draws it, plus the cursor in its lit phase, nothing
// else), and whether that differs from the picture last presented. A frame is
// presented only when it differs, so at most one per refresh and none while
// nothing changes; a host sleeps between the refreshes at which a change is
// possible. The monitor keeps its picture and draws again only the cells the
// machine's change record (damage.h) says may look different, handing on the
// rectangles of cells that did.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "machine/machine.h"
#include "monitor/damage.h"
#include "monitor/refresh.h"
#include "monitor/snapshot.h"
#include "render/text_mode.h"

namespace monitor {

using Picture = std::vector<std::uint8_t>;  // 720x400 RGB, row by row

class Monitor {
 public:
  // The first refresh from `n` on whose picture can differ from the last one
  // presented while the machine keeps the state it has now: n when the state
  // changed, otherwise the next turn of a visible cursor's blink, or kNever.
  std::int64_t NextChange(const machine::Machine& pc, std::int64_t n) const;
  // Refresh n scans the card: the picture when it differs from the last one
  // presented (it then counts as presented), else null.
  const Picture* Scan(const machine::Machine& pc, std::int64_t n);

  // The picture last presented; empty before the first.
  const Picture& Shown() const { return shown_; }
  // The cells of the last picture presented that differ from the one before
  // (the whole screen for the first).
  const std::vector<render::Rect>& Changed() const { return changed_; }
  std::uint64_t FramesPresented() const { return frames_; }

 private:
  Damage damage_;
  Picture shown_;
  std::vector<render::Rect> changed_;
  Damage::Cells drawn_{};  // the cells whose dots the last scan changed
  std::uint64_t frames_ = 0;
};

// Shows the machine while it holds its state over [fromNs, untilNs) of the
// host's clock (untilNs may be kNever: a wait for a key). For every refresh in
// that span whose picture changes, `waitUntil` is called with the refresh's
// start and then `present` with the picture; at the end `waitUntil(untilNs)`.
// `waitUntil` returns false to end the wait early (a key came, the window
// closed); ShowUntil then returns false.
//
// With `nowNs` (the host's clock) a host that is behind catches up: a wait
// already over once its refresh came is not shown at all, and of the
// refreshes gone by only the one under way is, so a slow display or a stall
// shows the state of now instead of replaying the past.
bool ShowUntil(Monitor& monitor, const machine::Machine& pc, std::int64_t fromNs, std::int64_t untilNs,
               const std::function<bool(std::int64_t ns)>& waitUntil,
               const std::function<void(const Picture&)>& present,
               const std::function<std::int64_t()>& nowNs = nullptr);

}  // namespace monitor
