#pragma once
// The loader's texts, frame tables, marquee buffers and flash sequences. Every
// frame is plain printable text without '%' and is printed whole at one place
// on row 18, so each frame covers the one before it.
#include <cstdint>

namespace loader {

constexpr int kBlack = 0;
constexpr int kLightGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kWhite = 15;

constexpr int kRevealFrameCount = 28;
constexpr int kFlyInFrameCount = 72;
constexpr int kMorphFrameCount = 32;
constexpr int kMarqueeSize = 147;

extern const char* const revealFrames[kRevealFrameCount];
extern const char* const flyInFrames[kFlyInFrameCount];
extern const char* const morphFrames[kMorphFrameCount];

extern const char boardNameLine[];
extern const char warezLine[];
extern const char onlineBangLine[];
extern const char onlineLine[];
extern const char kickingLine[];
extern const char blankLine[];

// The staff lines, each after 31 spaces and with spaces behind it; the rest
// of each buffer is zero bytes.
extern const char sysopText[kMarqueeSize];
extern const char remoteText[kMarqueeSize];
extern const char msgCoText[kMarqueeSize];

// One print of a flash: the line, its colour, and how long it stands before
// the next step (kNoHold: the script goes straight on).
constexpr std::int16_t kNoHold = -1;
struct FlashEntry {
  const char* line;
  std::int16_t colour;
  std::int16_t holdMs;
};

extern const FlashEntry nameFlash[5];
extern const FlashEntry warezFlash[5];
extern const FlashEntry onlineFlash[5];
extern const FlashEntry finalFlash[6];

}  // namespace loader
