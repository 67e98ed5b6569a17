#pragma once
// What the environment and the terminfo database say of the terminal the
// program runs in: its colour depth and its character set (from TERM,
// COLORTERM, the terminal description in the terminfo database and the
// locale's codeset), the controls it has for repeating and erasing, how its
// cursor is given the card's blinking underline, or why the programs cannot
// be shown there. The start-up round adds what the terminal says of itself
// (profile.h); the facts of TERM values are in terminal_facts.h.
#include <optional>
#include <string>

#include "terminal/charset_output.h"
#include "terminal/colour_depth.h"

namespace terminal {

// The process's surroundings that decide the answers.
struct Description {
  std::string term;       // TERM; empty when unset
  std::string colorterm;  // COLORTERM
  std::string locale;     // the character-type locale in use ("C", "en_US.UTF-8")
  std::string codeset;    // its codeset, as nl_langinfo(CODESET) names it
  // Set in a window of GNU screen (STY) and not in one of tmux (TMUX): screen
  // passes COLORTERM on from the terminal around it, though it takes no
  // 24-bit colour itself (4.x reads 38;2;r;g;b as other attributes).
  bool insideGnuScreen = false;
  // Inside tmux or GNU screen (InsideMultiplexer), which pass no pictures on.
  bool multiplexer = false;
  std::optional<std::string> graphics;  // KAVREN_GRAPHICS, when set
};

// TERM, COLORTERM, STY, TMUX, KAVREN_GRAPHICS and the locale the user set
// (LC_ALL, LC_CTYPE, LANG), each read once. Sets the process's character-type
// locale from them.
Description DescribeEnvironment();

// What a terminfo entry says, as far as the host uses it.
struct Terminfo {
  bool found = false;
  std::string unread;  // why the database could not be read at all; empty when it could
  bool cup = false;
  int colors = -1;
  bool rgb = false;
  bool rep = false;
  bool erase = false;
};

// The entry for `term`, read through the ncurses library (none for an empty TERM).
Terminfo ReadTerminfo(const std::string& term);

struct Capabilities {
  // Why the programs cannot be shown here; empty when they can.
  std::string refusal;
  ColourDepth depth = ColourDepth::kTrueColour;
  Charset charset = Charset::kUtf8;
  std::string codeset = "UTF-8";
  bool repeat = false;  // REP (terminfo rep, and only in a terminal known to have it)
  bool erase = false;   // ECH that fills with the background in use (ech and bce)
  std::string cursorShape;  // asks for a blinking underline cursor
  std::string cursorReset;  // gives the terminal its own cursor back
  bool cursorColour = false;  // OSC 12 sets the cursor's colour (a terminal known to take it)
  // A bulletin board's door (door_main.h): the caller's terminal is far
  // away: text cells whatever KAVREN_GRAPHICS says, the screen the program's
  // from its top (what the board showed before is the board's), and the
  // program's standard output that screen, wherever the board sent the
  // process's own.
  bool door = false;
  // CTerm said (CSI < c) that it loads and selects fonts, or sets its palette
  // (cterm_look.h): the card's font goes to it, and the palette follows the
  // DAC (ColourDepth::kLinuxPalette, in CTerm's OSC 4).
  bool ctermFonts = false, ctermPalette = false;
  // CTerm keeps a PC's attribute byte: SGR 90-97 set its bright bit, which
  // a later 30-37 leaves on (SGR 22 clears it), and its negative image
  // (SGR 7) leaves that bit with the foreground, so a bright colour cannot
  // fill a cell by reverse video. Its bitmap font draws the full block
  // whole, where other terminals' fonts leave seams: the block goes as
  // itself in its own colour, and a dark foreground with SGR 22.
  bool pcAttributes = false;
  bool underlineCursor = false;  // the cursor is an underlined cell (a terminal whose own cannot be)
  // Where the terminal's cursor stood at start (from 0); -1 when it did not say.
  int startColumn = -1, startRow = -1;
};

// The answers for a terminal so described with such an entry; what only the
// start-up round tells (the cursor's place and colour) is left unknown, and
// `repeat` is what the entry claims.
Capabilities Describe(const Description& d, const Terminfo& info);
// The same, the entry read for d.term.
inline Capabilities Detect(const Description& d) { return Describe(d, ReadTerminfo(d.term)); }

}  // namespace terminal
