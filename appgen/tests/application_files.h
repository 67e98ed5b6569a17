#pragma once
// The application files the forms must leave, written out from the file
// format's table: the header line with its code page 437 ornaments, then each
// field's text with its answer, a line feed stored as CR LF; a phone number's
// three parts joined by dashes (so "--" when none is given); the three comment
// answers on lines of their own under the comments label. The unit tests and
// the end-to-end tests type the same answers and expect these bytes.
#include <string>

namespace appgen_files {

inline const std::string kArtistHeader = "\x09\xFA\xF9\xC4 KAVREN ARTiST APPLiCATiON \xC4\xF9\xFA \r\n\r\n";
inline const std::string kDistroHeader = "\x09\xFA\xF9\xC4 KAVREN DiSTRO APPLiCATiON \xC4\xF9\xFA \r\n\r\n";

// The artist form answered with: "Tallow" (typed "Tallx", a Backspace, "ow"),
// "TL" (typed "TLX", two fit), "Jon %s%n", "Montréal" (é is 82h), the voice
// number 555 123 4567 (typed "45678", four fit), no data number, "a<Tab>b",
// nothing, "3 years" (typed "3 yearz", Left, "s"), "ansi", forty x (33 fit),
// "line one<Ctrl+J>line two", "c2", nothing.
inline const std::string kArtistFile = kArtistHeader +
                                       "yOur handle: Tallow\r\n"
                                       "yOur alias abb: TL\r\n"
                                       "yOur real name: Jon %s%n\r\n"
                                       "yOur city stateprO: Montr\x82" "al\r\n"
                                       "yOur vOice numbah: 555-123-4567\r\n"
                                       "yOur data numbah: --\r\n"
                                       "your inet address: a\tb\r\n"
                                       "Other grOups yOur in:  \r\n"
                                       "hOw lOng to draw an ansi: 3 years \r\n"
                                       "what else dO yOu dO?: ansi \r\n"
                                       "yOur interests: " + std::string(33, 'x') + " \r\n" +
                                       "cOmments?:\r\n"
                                       " line one\r\nline two \r\n"
                                       "c2\r\n"
                                       "\r\n";

// The artist form again with only the handle, "again", answered.
inline const std::string kArtistAgainFile = kArtistHeader +
                                            "yOur handle: again\r\n"
                                            "yOur alias abb: \r\n"
                                            "yOur real name: \r\n"
                                            "yOur city stateprO: \r\n"
                                            "yOur vOice numbah: --\r\n"
                                            "yOur data numbah: --\r\n"
                                            "your inet address: \r\n"
                                            "Other grOups yOur in:  \r\n"
                                            "hOw lOng to draw an ansi:  \r\n"
                                            "what else dO yOu dO?:  \r\n"
                                            "yOur interests:  \r\n"
                                            "cOmments?:\r\n"
                                            "  \r\n"
                                            "\r\n"
                                            "\r\n";

// The distro form answered with: "Sysop", "4", "Board %n" (typed "Bor", a
// Left or a Backspace, "ard %n"), "Turku/FI", no voice number, the data number 555 999
// 0000, "bbs@x", "none", "2 yrs", "2 gig", "28800", a Tab, nothing, "bye".
inline const std::string kDistroFile = kDistroHeader +
                                       "yOur alias: Sysop\r\n"
                                       "numbah Of nOdes: 4\r\n"
                                       "bOard name: Board %n\r\n"
                                       "yOur city state/prO: Turku/FI\r\n"
                                       "yOur vOice numbah: --\r\n"
                                       "yOur main data numbah: 555-999-0000\r\n"
                                       "your inet address: bbs@x\r\n"
                                       "Other grOups yOur in: none \r\n"
                                       "hOw lOng has da bOard been up: 2 yrs \r\n"
                                       "max storage: 2 gig \r\n"
                                       "max speed: 28800 \r\n"
                                       "aff/cOmments?:\r\n"
                                       " \t \r\n"
                                       "\r\n"
                                       "bye\r\n";

}  // namespace appgen_files
