/*
 * Decides at which refresh the picture can next change, redraws the cells that may differ and
 * hands the picture on only if a dot did. NextChange just looks, while Scan takes the damage,
 * after which those changes no longer count as new; ShowUntil alternates the two, waiting for each
 * refresh to start before scanning it.
 */
#include "monitor/monitor.h"

#include <algorithm>

namespace monitor {

std::int64_t Monitor::NextChange(const machine::Machine& pc, std::int64_t n) const {
  if (damage_.Pending(pc)) return n;
  if (damage_.Cursor() < 0) return kNever;
  // With a lit cursor last drawn and n = 3, the next edge is refresh 8.
  return CursorLit(n) != damage_.Lit() ? n : NextBlinkEdge(n);
}

const Picture* Monitor::Scan(const machine::Machine& pc, std::int64_t n) {
  const bool lit = CursorLit(n);
  if (!damage_.Pending(pc) && (damage_.Cursor() < 0 || lit == damage_.Lit())) return nullptr;
  const bool first = shown_.empty();
  if (first) shown_.assign(static_cast<std::size_t>(render::kTextWidth) * render::kTextHeight * 3, 0);
  const Damage::Cells& cells = damage_.Take(pc, lit);
  const std::uint8_t* codes = pc.planes().Plane(0);
  const std::uint8_t* attributes = pc.planes().Plane(1);
  const std::uint8_t* font = pc.planes().Plane(2);
  bool any = first;
  for (int cell = 0; cell < render::kTextColumns * render::kTextRows; ++cell) {
    drawn_[cell] = false;
    if (!cells[cell]) continue;
    const std::uint8_t ch = codes[2 * cell];
    // A glyph takes 32 bytes of the font plane, so character 41h starts at byte 65 * 32 = 2080.
    drawn_[cell] = render::DrawCell(shown_.data(), cell % render::kTextColumns, cell / render::kTextColumns, ch,
                                    attributes[2 * cell], font + ch * 32, damage_.Colours(),
                                    damage_.Lit() && cell == damage_.Cursor());
    any |= drawn_[cell];
  }
  if (!any) return nullptr;  // a change nobody can see (an unused DAC register)
  if (first) changed_ = {{0, 0, render::kTextColumns, render::kTextRows}};
  else changed_ = render::RectsOf(drawn_);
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
      // Woken at 200 ms for refresh 10, it scans refresh 14 and skips 10 to 13; max keeps n from
      // going back if the wait ended early.
      n = std::max(n, RefreshAt(now));
    }
    if (const Picture* picture = monitor.Scan(pc, n)) present(*picture);
    // Moves past the scanned refresh, so none is presented twice.
    ++n;
  }
  return waitUntil(untilNs);
}

}  // namespace monitor
