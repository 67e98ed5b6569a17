/*
 * Plays text effects as blocking loops of waits and console prints on one row. PlayFrames waits
 * before each frame, not after, so a caller that wants the last frame held calls the step once
 * more. FlashLine leaves its last colour set, and ScrollMarquee leaves the shared window 50
 * positions further on.
 */
#include "loader/effects.h"

#include "dos/console.h"
#include "dos/runtime.h"

namespace loader {
namespace {
constexpr int kEffectRow = 18;
constexpr int kMarqueeColumn = 20;
constexpr int kMarqueeSteps = 50;
constexpr unsigned kMarqueeStepMs = 39;

void ResetWindow() {
  windowStart = 0;
  windowEnd = 32;
}
// The initializer runs for its side effect, the registration; LoaderMain itself leaves the window
// at 50 and 82.
const bool windowResetRegistered = (dos::AtProgramStart(ResetWindow), true);
}  // namespace

std::int16_t windowStart = 0;
std::int16_t windowEnd = 32;

void RevealStep() {
  dos::delay(49);
  dos::gotoxy(22, kEffectRow);
}

void FlyInStep() {
  dos::delay(12);
  dos::gotoxy(21, kEffectRow);
}

void MorphStep() {
  dos::delay(39);
  dos::gotoxy(22, kEffectRow);
}

void PlayFrames(std::span<const char* const> frames, void (*step)()) {
  for (const char* frame : frames) {
    step();
    dos::cprintf("%s", frame);
  }
}

void FlashLine(int homeColumn, std::span<const FlashEntry> sequence) {
  for (const FlashEntry& entry : sequence) {
    dos::gotoxy(homeColumn, kEffectRow);
    dos::textcolor(entry.colour);
    dos::cprintf("%s", entry.line);
    if (entry.holdMs != kNoHold) dos::delay(static_cast<unsigned>(entry.holdMs));
  }
}

void ScrollMarquee(const char (&buffer)[kMarqueeSize]) {
  // From 32, windowEnd reaches 82; starting above 97 would read past the 147 bytes.
  for (int step = 0; step < kMarqueeSteps; ++step) {
    dos::delay(kMarqueeStepMs);
    ++windowStart;
    ++windowEnd;
    dos::gotoxy(kMarqueeColumn, kEffectRow);
    // The zero bytes behind the text go out as character 0 like any other:
    // the console draws it, and the loader's font has it blank.
    for (int i = windowStart; i < windowEnd; ++i) dos::cprintf("%c", buffer[i]);
  }
}

}  // namespace loader
