#pragma once
// tpal/: the palette and font driver the programs link, on the DOS runtime.
// It includes dos/, machine/ and render/; the programs include it.
//
// The palette and font driver: for the length of a run it owns the VGA's 256
// DAC colour registers and the first 8192 bytes of the character generator
// (plane 2). It saves both at start, loads fonts, fades the palette to black
// and back, and puts everything back at the end. It reaches the card only
// through its ports, the A000h memory window and the video BIOS.
#include <cstdint>

#include "dos/images.h"

namespace tpal {

struct Palette {
  std::uint8_t bytes[768];  // registers 0-255, red, green, blue each
};

// The driver's state, zero at program start.
extern std::int16_t driverReady;
extern dos::FontImage savedFont;
extern Palette savedPalette;
extern Palette workPalette;

std::int16_t IsVGA();
std::int16_t TPALReady();  // 0 when the driver may act, 1 when it refuses
void InitTPALDriver();
std::int16_t SetPalette();
std::int16_t BlankPalette();
std::int16_t FadeIn(std::int16_t delayMs);
std::int16_t FadeOut(std::int16_t delayMs);
std::int16_t LoadFont(const dos::FontImage& font);
std::int16_t RestoreFont();
std::int16_t DoneTPALDriver();
void OpenFontPlane();
void CloseFontPlane();

// A DAC write: 0 to the read index, 0 to the write index, then 768 bytes to
// the data port, registers 0-255 in order.
void WriteDac(const std::uint8_t bytes[768]);

// Brightness, single colours and palette files, all on the working palette.
// A palette file is 771 bytes: 04h "TPL" 00h, then working-palette bytes 0-765.
// Results: 1 refused, 0 done, 256 not a palette file, else the C library's errno.
std::int16_t SetBrightness(std::int16_t level);
std::int16_t SetColor(std::int16_t index, std::int16_t red, std::int16_t green, std::int16_t blue);
std::int16_t SavePalette(const char* name);
std::int16_t LoadPalette(const char* name);

}  // namespace tpal
