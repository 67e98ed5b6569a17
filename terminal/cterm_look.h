#pragma once
// The program's own look in CTerm (SyncTERM), where its attributes (CSI < c)
// say it can: the font the card holds, loaded into one of CTerm's font slots
// (DCS CTerm:Font:slot:base64 ST) and selected as the primary font
// (CSI 0 ; slot SP D), sent again whenever the program loads another; and
// the palette following the DAC, entry by entry (OSC 4 ; n ; rgb:rr/gg/bb
// ST), given back with OSC 104. On the way out the terminal's own font
// (slot 0, code page 437) is selected again.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "render/vga_colour.h"

namespace terminal {

class CtermFont {
 public:
  // The first of the slots CTerm leaves for fonts a host loads.
  static constexpr int kSlot = 43;
  using Font = std::array<std::uint8_t, 256 * 16>;  // 8x16, a glyph's 16 rows after another's

  // The card's font as CTerm takes it: the 16 rows shown of each glyph.
  static Font Of(const machine::Machine& pc);
  // The bytes that load `font` into the slot and select it.
  static std::string Load(const Font& font);
  // What to send for the card's font now: empty when CTerm has it already.
  std::string Update(const machine::Machine& pc);

 private:
  std::optional<Font> sent_;
};

// Selects CTerm's own font again.
inline constexpr char kCtermFontReset[] = "\x1b[0;0 D";
// One palette entry (the ANSI colour number `ansi`) as OSC 4.
std::string CtermPaletteEntry(std::uint8_t ansi, render::Rgb c);
inline constexpr char kCtermPaletteReset[] = "\x1b]104\x1b\\";

}  // namespace terminal
