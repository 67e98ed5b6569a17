#pragma once
// Code page 437, the character set of the VGA's own font: the glyph each of the
// 256 character codes shows, as a Unicode code point.

namespace cp437 {

// Code 0 is U+0000 and 32 the space; 1-31 and 127 are the picture glyphs the
// card shows for them (the font has no control codes); 255 is the no-break space.
extern const char32_t toUnicode[256];

// The code whose glyph shows `u`, or -1 when the code page has none. Besides the
// 256 entries of `toUnicode` a few look-alikes are taken (Greek small beta for
// the sharp s at 225, Greek mu for the micro sign at 230, DEL for 127).
int fromUnicode(char32_t u);

}  // namespace cp437
