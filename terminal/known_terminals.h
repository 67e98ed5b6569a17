#pragma once
// What terminals do beyond what their terminfo entries say, by the name and
// version they give of themselves at start (XTVERSION, CSI > q, answered as
// DCS > | name ST) or, for those that do not answer it, by their secondary
// device attributes (CSI > c, answered as CSI > kind ; version ; x c). A
// behaviour is used only where it is known: a terminal not in the table, or
// one that answers nothing (mosh, whose TERM=xterm claims REP it lacks), gets
// the plainest output.
#include <string>
#include <vector>

namespace terminal {

struct TerminalTraits {
  const char* name = "";      // empty: not known
  bool repeat = false;         // REP (CSI n b) repeats the glyph before it
  bool kittyFrames = false;    // kitty's frame edits (a=f) change an image in place
  bool sixelKeepsBelow = false;  // a sixel's unset pixels leave what is below them
  bool cursorColour = false;   // OSC 12 sets the cursor's colour, OSC 112 gives it back
  // Its own cursor cannot be made the card's blinking underline: it is
  // hidden and the program's cell underlined instead.
  bool underlineCursor = false;
};

// The traits of the terminal that answered `version` (XTVERSION's text, empty
// when it said nothing) and `secondary` (the secondary device attributes'
// numbers, empty when it said nothing).
TerminalTraits Recognise(const std::string& version, const std::vector<int>& secondary);

}  // namespace terminal
