// The cells as the terminal is to show them: in its colour depth, a full
// block as a blank on its colour, and on a monochrome terminal lit or dark,
// normal or bold.
#include "terminal/frame_encoder.h"
#include "terminal/glyphs.h"

namespace terminal {
namespace {

// How lit a colour is on a monochrome monitor: the grey the BIOS sums for
// it (30% red, 59% green, 11% blue).
int Grey(Rgb c) { return (77 * c.r + 150 * c.g + 29 * c.b) >> 8; }
constexpr int kLit = 40;      // dimmer is black: the card's blue (19) and black
constexpr int kBright = 192;  // as bright as white, yellow, light cyan: bold

}  // namespace

Cell FrameEncoder::CanonicalCell(Cell cell) const {
  const ColourDepth depth = output_.depth;
  if (depth == ColourDepth::kTrueColour && cell.known) {
    // The colours as they are; ScreenOf has made the unseen one equal.
    cell.fgColour = cell.bgColour = 0;
    if (cell.glyph == kFullBlock) cell.glyph = U' ';
    return cell;
  }
  if (!cell.known && !keepUnknown_) cell.known = true;
  if (!cell.known) {
    cell = Cell{};
    cell.known = false;
    return cell;
  }
  if (depth == ColourDepth::kMono) {
    // Lit or dark, normal or bold: a cell whose background is lit is shown
    // in reverse video, its ink as bright as that background; a dark
    // foreground on a dark background shows nothing.
    int fgGrey = Grey(cell.fg);
    const int bgGrey = Grey(cell.bg);
    Cell m;
    m.glyph = cell.glyph == kFullBlock ? U' ' : cell.glyph;
    if (cell.glyph == kFullBlock) m.reverse = fgGrey >= kLit;
    else m.reverse = bgGrey >= kLit;
    if (!m.reverse && fgGrey < kLit) m.glyph = U' ';
    if (m.reverse && cell.glyph != kFullBlock) fgGrey = bgGrey;
    const std::uint8_t level = fgGrey >= kBright ? 255 : 170;
    if (m.reverse || !ShowsOnlyBackground(m.glyph)) m.fg = {level, level, level};
    return m;
  }
  // A full block drawn by the font leaves seams in many terminal fonts; a
  // blank on the block's colour fills the cell whatever the font.
  if (cell.glyph == kFullBlock && !output_.pcAttributes) {
    cell.glyph = U' ';
    if (ShowableAsBackground(depth, cell.fg, cell.fgColour)) {
      cell.bg = cell.fg;
      cell.bgColour = cell.fgColour;
    } else {
      // Bright colours are foregrounds only there: reverse video makes the
      // foreground the cell's fill.
      cell.reverse = true;
      cell.fg = ShownColour(depth, cell.fg, false);
      if (depth != ColourDepth::kLinuxPalette) cell.fgColour = 0;
      cell.bg = cell.fg;
      cell.bgColour = cell.fgColour;
      return cell;
    }
  }
  cell.fg = ShownColour(depth, cell.fg, false);
  cell.bg = ShownColour(depth, cell.bg, true);
  if (depth != ColourDepth::kLinuxPalette) cell.fgColour = cell.bgColour = 0;
  if (ShowsOnlyBackground(cell.glyph)) {
    cell.fg = cell.bg;
    cell.fgColour = cell.bgColour;
  } else if (ShowsOnlyForeground(cell.glyph)) {
    cell.bg = cell.fg;
    cell.bgColour = cell.fgColour;
  }
  return cell;
}

}  // namespace terminal
