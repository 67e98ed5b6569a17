#include "terminal/pacing.h"

namespace terminal {

bool SendBeforeWait(PacingState& s, std::uint64_t nowMs, unsigned waitMs, bool changed) {
  if (changed) {
    s.pending = true;
    s.heldSinceMs = nowMs;
  }
  if (!s.pending) return false;
  const bool longWait = waitMs >= kFrameSpacingMs;
  const bool spaced = !s.sentAny || nowMs - s.lastSentMs >= kFrameSpacingMs;
  // Skipping now would lose a state that, by the end of this wait, has been
  // on screen for a whole frame spacing across several short waits.
  const bool heldLong = nowMs + waitMs - s.heldSinceMs >= kFrameSpacingMs;
  if (!(longWait || spaced || heldLong)) return false;
  FrameSent(s, nowMs);
  return true;
}

void FrameSent(PacingState& s, std::uint64_t nowMs) {
  s.sentAny = true;
  s.pending = false;
  s.lastSentMs = nowMs;
}

}  // namespace terminal
