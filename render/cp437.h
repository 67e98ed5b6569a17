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

// What the screen shows for a character code. The card draws every one of the
// 256 codes from its font, so none may reach a terminal or a text as a control:
// 1-31 and 127 are their picture glyphs, and 0 and 255 (an empty glyph in the
// VGA's own font) a space.
inline char32_t Shown(unsigned char code) { return code == 0 || code == 255 ? U' ' : toUnicode[code]; }

}  // namespace cp437
