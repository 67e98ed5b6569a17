#pragma once
// When the machine's state is worth a frame. A program shows a state by
// waiting on it: every state held for 10 ms or more must reach the terminal,
// and the last state before a wait of 10 ms or more always does. Faster
// changes (fade steps of 4 and 5 ms) are merged to at most one frame per
// 10 ms of the program's clock. Key reads always send a frame (the host does
// that without asking).
#include <cstdint>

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

}  // namespace terminal
