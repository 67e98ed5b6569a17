#include "render/text_mode.h"

#include "render/vga_colour.h"

namespace render {

std::vector<std::uint8_t> RenderRgb(const TextState& s) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(textWidth) * textHeight * 3);
  for (int row = 0; row < textRows; ++row) {
    for (int col = 0; col < textColumns; ++col) {
      int n = row * textColumns + col;
      std::uint8_t ch = s.cells[2 * n];
      std::uint8_t attr = s.cells[2 * n + 1];
      // Bit 7 is blink in this mode, not background intensity.
      const Rgb fg = TextColour(s.attributePalette, s.dac, attr & 15);
      const Rgb bg = TextColour(s.attributePalette, s.dac, (attr >> 4) & 7);
      // Line-graphics mode: the 9th dot of C0h-DFh copies the 8th so that box
      // and block characters join up; every other code has a blank 9th dot.
      bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
      bool cursorHere = s.cursorCol == col + 1 && s.cursorRow == row + 1;
      for (int line = 0; line < cellHeight; ++line) {
        std::uint8_t bits = s.font[ch * 32 + line];
        // The cursor, at the shape the BIOS sets for this mode (cursor start
        // 0Dh, end 0Eh), covers scan lines 13 and 14, all nine dots, in the
        // cell's foreground colour.
        const bool cursorLine = cursorHere && line >= kCursorStart && line <= kCursorEnd;
        if (cursorLine) bits = 0xFF;
        std::uint8_t* px =
            &rgb[((static_cast<std::size_t>(row) * cellHeight + line) * textWidth +
                  static_cast<std::size_t>(col) * cellWidth) * 3];
        for (int dot = 0; dot < cellWidth; ++dot) {
          bool on;
          if (dot < 8)
            on = bits & (0x80 >> dot);
          else
            on = (lineGraphics || cursorLine) && (bits & 1);
          const Rgb& c = on ? fg : bg;
          px[dot * 3] = c.r;
          px[dot * 3 + 1] = c.g;
          px[dot * 3 + 2] = c.b;
        }
      }
    }
  }
  return rgb;
}

}  // namespace render
