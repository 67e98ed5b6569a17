#pragma once
// The terminal as the host takes it for the whole run, decided once at start
// in one place: from what the environment and the terminfo entry say
// (capabilities.h), the start-up round's answers (pixels/probe.h) and the
// terminal's size report, by one pure function. Nothing changes the profile
// afterwards; a feature is used only where it is known to work.
#include <string>

#include "terminal/capabilities.h"
#include "terminal/cterm_look.h"
#include "terminal/cterm_wrap.h"
#include "terminal/pixels/probe.h"
#include "terminal/terminal_facts.h"

namespace terminal {

// What the start-up round found: the terminal's answers, and its size report
// (TIOCGWINSZ) as the round closed; pixels 0 when it gives none.
struct StartRound {
  TerminalAnswers answers;
  int columns = 0, rows = 0;
  int xPixels = 0, yPixels = 0;
};

struct TerminalProfile {
  // Depth, character set and controls; REP only where the terminal is known
  // to take it, OSC 12 likewise, and where its cursor stood.
  Capabilities caps;
  DrawingChoice drawing;  // text cells, or the card's pixels and their cell size
  TerminalTraits traits;  // what the terminal is known to do, by its answers
  std::string settingWarning;  // KAVREN_GRAPHICS not understood; empty when it was
};

// Whether the round asks what pictures the terminal shows: not when text is
// asked for, nor in a door, nor inside a multiplexer unless a protocol is
// named.
bool AsksForPictures(const Description& env, const Capabilities& said);

// `said`: what the environment and the entry say (Describe), or what a door
// takes its caller's terminal to be.
TerminalProfile DecideProfile(const Description& env, const Capabilities& said, const StartRound& round);

}  // namespace terminal
