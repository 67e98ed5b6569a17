#pragma once
// What the terminal the program runs in can do, asked once at start and kept
// here for the rest of the host to read: its colour depth and its character
// set (from TERM, COLORTERM, the terminal description in the terminfo
// database and the locale's codeset), the controls it has for repeating
// and erasing, how its cursor is given the card's blinking underline, and
// (from the start-up round, terminal/pixels/probe.h) where its cursor stood
// when the program started and whether its cursor's colour can be set.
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
};

// TERM, COLORTERM, STY, TMUX and the locale the user set (LC_ALL, LC_CTYPE, LANG).
// Sets the process's character-type locale from them.
Description DescribeEnvironment();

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
  bool underlineCursor = false;  // the cursor is an underlined cell (a terminal whose own cannot be)
  // Where the terminal's cursor stood at start (from 0); -1 when it did not say.
  int startColumn = -1, startRow = -1;
};

// The answers for a terminal so described, its terminfo entry read through
// the ncurses library.
Capabilities Detect(const Description& d);

}  // namespace terminal
