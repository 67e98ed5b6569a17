/*
 * Builds a screen snapshot that shows a given font: the cells come from the render library,
 * palette and DAC take their power-on values.
 */
#include "tools/pictures/glyph_sheet.h"

#include <algorithm>

#include "render/glyph_sheet.h"
#include "render/vga_palette.h"

namespace pictures {

// The array parameter is a bare pointer, so the caller must provide all 8192 bytes.
monitor::Snapshot GlyphSheet(const std::uint8_t font[8192]) {
  monitor::Snapshot s;
  s.cells = render::GlyphSheetCells();
  std::copy(font, font + 8192, s.font.begin());
  std::copy(std::begin(render::kPowerOnAttributePalette), std::end(render::kPowerOnAttributePalette),
            s.attributePalette.begin());
  std::copy(std::begin(render::kPowerOnDac), std::end(render::kPowerOnDac), s.dac.begin());
  return s;
}

}  // namespace pictures
