#pragma once
// When the machine's state is worth a frame. A program shows a state by
// waiting on it: every state held for 10 ms or more must reach the terminal,
// and the last state before a wait of 10 ms or more always does. Faster
// changes (fade steps of 4 and 5 ms) are merged to at most one frame per
// 10 ms of the program's clock. Key reads always send a frame (the host does
// that without asking).
#include <cstdint>
#include <utility>

#include "terminal/frame_encoder.h"

namespace terminal {

struct PacingState {
  bool sentAny = false;
  bool pending = false;          // the state differs from the last frame sent
  std::uint64_t lastSentMs = 0;  // program clock at the last frame
  std::uint64_t heldSinceMs = 0; // program clock when the current state began
};

constexpr unsigned kFrameSpacingMs = 10;

// The program is about to wait `waitMs` at program time `nowMs`; `changed`
// says whether its state differs from the one at its previous wait. True when
// a frame must go out now (the state then counts as sent).
bool SendBeforeWait(PacingState& state, std::uint64_t nowMs, unsigned waitMs, bool changed);

// A frame went out for another reason (a key read, a repaint).
void FrameSent(PacingState& state, std::uint64_t nowMs);

// The frames of a run as the terminal host sends them: the first state when
// the run starts, a state before a wait when SendBeforeWait asks for it, every
// state before a key wait, and the last one when the run ends. The host and
// the benchmark's replay both decide by it, so they count the same frames.
class FramePlan {
 public:
  // At a wait of `waitMs`: true when `now` must go out as a frame first.
  bool AtWait(const Screen& now, std::uint64_t clockMs, unsigned waitMs) {
    const bool changed = !(now == lastSeen_);
    lastSeen_ = now;
    seen_.Forget();
    changedRows_ = kEveryRow;
    return SendBeforeWait(pacing_, clockMs, waitMs, changed);
  }
  // The same for the machine's screen now, of which only what changed since
  // the last look is read again.
  bool AtWait(const machine::Machine& pc, unsigned waitMs) {
    return SendBeforeWait(pacing_, pc.ClockMs(), waitMs, seen_.Update(lastSeen_, pc, changedRows_));
  }
  // The same, for a machine known not to have changed since the last wait.
  bool AtWaitUnchanged(std::uint64_t clockMs, unsigned waitMs) {
    return SendBeforeWait(pacing_, clockMs, waitMs, false);
  }
  const Screen& LastSeen() const { return lastSeen_; }
  // The rows LastSeen has changed in since the last call: what a frame of it
  // must look at.
  Rows TakeChangedRows() { return std::exchange(changedRows_, Rows{0}); }
  // `now` goes out whatever it is: the start, a repaint, a key wait, the end.
  void Sending(const Screen& now, std::uint64_t clockMs) {
    lastSeen_ = now;
    seen_.Forget();
    changedRows_ = kEveryRow;
    FrameSent(pacing_, clockMs);
  }
  void Sending(const machine::Machine& pc) {
    seen_.Update(lastSeen_, pc, changedRows_);
    FrameSent(pacing_, pc.ClockMs());
  }
  // A frame's place taken by something else (the notice that the terminal is
  // too small): the pacing starts over from it.
  void Sent(std::uint64_t clockMs) { FrameSent(pacing_, clockMs); }

 private:
  PacingState pacing_;
  Screen lastSeen_;  // the state at the previous wait or frame
  CellsSeen seen_;   // what of the machine's cells lastSeen_ was read from
  Rows changedRows_ = kEveryRow;
};

}  // namespace terminal
