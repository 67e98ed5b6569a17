#pragma once
// How a terminal is told a cell's colours. A truecolor terminal takes the
// DAC's colour as it is (SGR 38;2 / 48;2). A 256-colour terminal is given the
// nearest entry of its 6x6x6 cube and grey ramp (16-255; 0-15 are the user's
// own theme and say nothing about their look). A 16-colour terminal is given
// the nearest of the text mode's 16 power-on colours as SGR 30-37/90-97, and
// a background among the first 8 (40-47). The Linux console instead shows
// the text mode's colour numbers themselves, its 16 palette entries set from
// the DAC (ESC ] P), so a fade changes the entries and no cell. A terminal
// without colours (its terminfo entry has none) is told only bold and
// reverse video (the frame encoder's monochrome cells).
#include <cstdint>
#include <string>

#include "render/vga_colour.h"

namespace terminal {

using Rgb = render::Rgb;

enum class ColourDepth : std::uint8_t { kTrueColour, k256, k16, kLinuxPalette, kMono };

// The colour the terminal shows for `c`, a background when `background`.
Rgb ShownColour(ColourDepth depth, Rgb c, bool background);
// Whether a foreground of colour `c` (text colour `number`) can be shown as a
// background too: a full block then goes out as a blank on that colour.
bool ShowableAsBackground(ColourDepth depth, Rgb c, std::uint8_t number);

// The SGR parameters for a foreground or background (no CSI, no final m):
// `c` as ShownColour gave it, `number` the text colour for the Linux console.
void AppendColour(std::string& out, ColourDepth depth, Rgb c, std::uint8_t number, bool background);

using render::AnsiOf;

// ESC ] P n rr gg bb: the Linux console's palette entry `ansi` (0-15).
std::string LinuxPaletteEntry(std::uint8_t ansi, Rgb c);
// rrggbb in lower-case hex digits, as that entry and OSC 12 take a colour.
void AppendRgbHex(std::string& out, Rgb c);
inline constexpr char kLinuxPaletteReset[] = "\x1b]R";

}  // namespace terminal
