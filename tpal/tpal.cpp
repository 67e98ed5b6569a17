#include "tpal/tpal.h"

// The fades work on the bytes of the working palette, which need not be DAC
// levels (a palette file may hold any byte), so how a byte of 128 or more
// fares is part of what a program sees:
// - Fading in takes level 63, 62, ... 1 off every byte, one DAC write and one
//   wait a level, then level 1 once more with a wait of 1 ms whatever the
//   delay: 64 writes and 64 waits, then the palette itself. The subtraction is
//   done on the unsigned byte and whatever comes out at 128 or more is shown
//   black: a byte smaller than the level (it wraps), and a byte of 128 or more
//   until the level takes it below 128.
// - Fading out takes level 1, 2, ... 62 off with the byte read as signed
//   (WriteDarkened), so bytes of 128 or more are black from the first step: 62
//   writes and 62 waits, then an all-black palette in place of level 63, with
//   no wait after it.
// - SetBrightness (palette_extras.cpp) darkens as fading out does. Its amount,
//   63 - level, is worked out in 16 bits before the guard and only then held
//   to 1-63: a level so low that the difference wraps gives a negative amount,
//   which ends up as the smallest, 1, not the largest.

#include <cstring>

#include "dos/console.h"
#include "dos/runtime.h"
#include "dos/stdout.h"
#include "machine/io.h"
#include "tpal/dac.h"

namespace tpal {

std::int16_t driverReady;
dos::FontImage savedFont;
Palette savedPalette;
Palette workPalette;

namespace {
constexpr std::uint16_t kSequencer = 0x3C4;
constexpr std::uint16_t kGraphics = 0x3CE;
constexpr std::uint16_t kFontSegment = 0xA000;
constexpr std::uint16_t kFontBytes = 8192;

void ResetState() {
  driverReady = 0;
  std::memset(&savedFont, 0, sizeof savedFont);
  std::memset(&savedPalette, 0, sizeof savedPalette);
  std::memset(&workPalette, 0, sizeof workPalette);
}

[[maybe_unused]] const bool registered = (dos::AtProgramStart(ResetState), true);

// Index in the low byte, value in the high byte: one OUT sets the register.
void SetRegister(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  machine::outport(port, static_cast<std::uint16_t>(index | (value << 8)));
}

// Level k taken off every byte, the subtraction done on the byte: anything
// that comes out at 128 or more counts as negative.
void FadeInStep(int level) {
  std::uint8_t out[768];
  for (int i = 0; i < 768; ++i) {
    const std::uint8_t v = static_cast<std::uint8_t>(workPalette.bytes[i] - level);
    out[i] = v >= 128 ? 0 : v;
  }
  WriteDac(out);
}
}  // namespace

void WriteDarkened(std::int16_t amount) {
  std::uint8_t out[768];
  for (int i = 0; i < 768; ++i) {
    const std::int16_t v = static_cast<std::int16_t>(static_cast<std::int8_t>(workPalette.bytes[i]) - amount);
    out[i] = v < 0 ? 0 : static_cast<std::uint8_t>(v);
  }
  WriteDac(out);
}

void WriteDac(const std::uint8_t bytes[768]) {
  machine::outportb(kDacReadIndex, 0);
  machine::outportb(kDacWriteIndex, 0);
  for (int i = 0; i < 768; ++i) machine::outportb(kDacData, bytes[i]);
}

std::int16_t IsVGA() {
  machine::Registers r;
  r.ax = 0x1A00;
  machine::int86(0x10, r, r);
  const std::uint8_t active = r.bx & 0xFF;
  return (active == 0x08 || active == 0x0C) ? 1 : 0;
}

std::int16_t TPALReady() {
  if (!IsVGA()) return 1;
  machine::Registers r;
  r.ax = 0x0F00;
  machine::int86(0x10, r, r);
  if (r.al() >= 4) return 1;
  if (driverReady == 0) {
    dos::printf("\nYou must call 'InitTPALDriver' to use these routines!\n\a");
    return 1;
  }
  return 0;
}

void InitTPALDriver() {
  if (!IsVGA() || driverReady != 0) return;
  machine::outportb(kDacReadIndex, 0);
  machine::outportb(kDacWriteIndex, 1);
  for (int i = 0; i < 768; ++i) workPalette.bytes[i] = machine::inportb(kDacData);
  savedPalette = workPalette;
  OpenFontPlane();
  for (std::uint16_t i = 0; i < kFontBytes; ++i) savedFont.bytes[i] = machine::peekb(kFontSegment, i);
  CloseFontPlane();
  driverReady = 1;
}

void OpenFontPlane() {
  SetRegister(kSequencer, 0x02, 0x04);  // map mask: plane 2 only
  SetRegister(kSequencer, 0x04, 0x07);  // memory mode: odd/even off, plane addressed linearly
  SetRegister(kGraphics, 0x04, 0x02);   // read map select: plane 2
  SetRegister(kGraphics, 0x05, 0x00);   // graphics mode: host odd/even off
  SetRegister(kGraphics, 0x06, 0x04);   // miscellaneous: window at A0000h, chain odd/even off
}

void CloseFontPlane() {
  SetRegister(kGraphics, 0x04, 0x01);   // read map select: 1
  SetRegister(kGraphics, 0x06, 0x0E);   // miscellaneous: window at B8000h, chain odd/even on
  SetRegister(kGraphics, 0x05, 0x10);   // graphics mode: host odd/even on
  SetRegister(kSequencer, 0x02, 0x03);  // map mask: planes 0 and 1, characters and attributes
  SetRegister(kSequencer, 0x04, 0x03);  // memory mode: odd/even on
}

std::int16_t SetPalette() {
  if (TPALReady()) return 1;
  WriteDac(savedPalette.bytes);
  workPalette = savedPalette;
  return 0;
}

std::int16_t BlankPalette() {
  if (TPALReady()) return 1;
  const std::uint8_t black[768] = {};
  WriteDac(black);
  return 0;
}

std::int16_t FadeIn(std::int16_t delayMs) {
  if (TPALReady()) return 1;
  int level = 63;
  std::int16_t wait = delayMs;
  bool repeated = false;
  for (;;) {
    FadeInStep(level);
    --level;
    dos::delay(static_cast<std::uint16_t>(wait));
    if (level > 0) continue;
    if (repeated) break;
    level = 1;
    wait = 1;
    repeated = true;
  }
  WriteDac(workPalette.bytes);
  return 0;
}

std::int16_t FadeOut(std::int16_t delayMs) {
  if (TPALReady()) return 1;
  for (int level = 1; level <= 62; ++level) {
    WriteDarkened(static_cast<std::int16_t>(level));
    dos::delay(static_cast<std::uint16_t>(delayMs));
  }
  return BlankPalette();
}

std::int16_t LoadFont(const dos::FontImage& font) {
  if (TPALReady()) return 1;
  OpenFontPlane();
  for (std::uint16_t i = 0; i < kFontBytes; ++i) machine::pokeb(kFontSegment, i, font.bytes[i]);
  CloseFontPlane();
  return 0;
}

std::int16_t RestoreFont() {
  if (TPALReady()) return 1;
  return LoadFont(savedFont);
}

std::int16_t DoneTPALDriver() {
  if (TPALReady()) return 1;
  LoadFont(savedFont);
  WriteDac(savedPalette.bytes);
  driverReady = 0;
  return 0;
}

}  // namespace tpal
