#pragma once
// The three effects the loader plays on row 18 between the title's two groups
// of dots (columns 20 to 51): frame runs, colour flashes and marquees. All of
// them write through the console in the current colours; the background stays
// black for the whole run.
#include <cstdint>
#include <span>

#include "loader/tables.h"

namespace loader {

// The marquee window over a buffer: positions windowStart up to, not
// including, windowEnd. Back to 0 and 32 at program start.
extern std::int16_t windowStart;
extern std::int16_t windowEnd;

// Step routines: wait, then put the cursor at the effect's home on row 18.
void RevealStep();  // 49 ms, column 22
void FlyInStep();   // 12 ms, column 21
void MorphStep();   // 39 ms, column 22

// For each frame: the step routine, then the frame. The caller sets the colour.
void PlayFrames(std::span<const char* const> frames, void (*step)());

// For each entry: the cursor to the home column of row 18, the entry's
// colour, the line, then its hold.
void FlashLine(int homeColumn, std::span<const FlashEntry> sequence);

// 50 steps, each a 39 ms wait and the window moved on by one and printed at
// column 20 a character at a time. The window is not put back afterwards.
void ScrollMarquee(const char (&buffer)[kMarqueeSize]);

}  // namespace loader
