#pragma once
// Pictures as sixel data (DEC's graphics for the VT340 and the terminals that
// follow it). A sixel is one column of six pixels of one colour; a band is six
// rows, drawn colour by colour over the band ("$" back to its left edge,
// "-" on to the next band); "!n" repeats the next sixel n times; "#i;2;r;g;b"
// defines colour register i in percent. Every picture carries its own
// palette of at most 16 registers, the VT340's count, which the card's 16
// text colours always fit.
//
// A whole picture goes to the screen's top left (DECSDM on: no scrolling, the
// cursor stays). A part goes either as a picture of its own, every pixel set,
// drawn at the cursor (DECSDM off), or, where the terminal is known to keep
// what is below a sixel's unset pixels, as a picture from the top left to the
// part's far corner whose pixels outside the part are left unset.
#include <cstdint>
#include <string>

#include "terminal/pixels/pixel_image.h"

namespace terminal {

inline constexpr int kSixelRegisters = 16;

// The DCS string for `part` of `picture`. When the part is the whole picture
// every pixel is set; otherwise only the part's.
std::string EncodeSixel(const PixelImage& picture, const Rect& part);
// `part` of `picture` as a picture of its own, every pixel set.
std::string EncodeSixelAlone(const PixelImage& picture, const Rect& part);
// The card's 720x400 RGB picture scaled to cells of `cellWidth` x
// `cellHeight` (ScaleToCells), whole, into `out`: the same bytes as
// EncodeSixel of the scaled picture, worked out on the card's own dots,
// and for a fade's picture (the same dots in the same registers) only the
// palette. False, `out` untouched, for cells smaller than the card's, where
// some dots do not show.
bool EncodeSixelCard(const std::uint8_t* card, int cellWidth, int cellHeight, std::string& out);

}  // namespace terminal
