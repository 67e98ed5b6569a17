#include "terminal/known_terminals.h"

namespace terminal {
namespace {

struct Known {
  const char* versionPrefix;  // XTVERSION starts so; null: it gives none
  // The secondary attributes of one that gives no version (older releases):
  // kind -1: not known by them; version -1: any.
  int kind, version;
  TerminalTraits traits;
};

// The answers as Debian 12's packages give them (foot's from its own
// documentation). A behaviour is marked only where the terminal is known to
// have it: REP in the emulators that implement it, the sixel's unset pixels
// where a picture drawn over part of another leaves the rest (mlterm and
// Konsole paint them with the background).
const Known kKnown[] = {
    {"XTerm(", 41, -1, {"xterm", true, false, true, true}},
    {"kitty(", 1, 4000, {"kitty", true, true, false, true}},
    {"foot(", -1, -1, {"foot", true, false, false, true}},
    {"Konsole ", 1, 115, {"Konsole", false, false, false, false}},
    {nullptr, 24, -1, {"mlterm", false, false, false, true}},
    {nullptr, 65, -1, {"VTE", false, false, false, true}},
    // rxvt-unicode 9.30 (TERM=rxvt-unicode-256color) draws its underline
    // cursor in its default foreground, black by default, whatever the cell,
    // and gives no OSC 12 colour back (no OSC 112).
    {nullptr, 85, -1, {"rxvt-unicode", false, false, false, false, true}},
    // zutty 0.14 (TERM=xterm-256color) takes no DECSCUSR: a steady block.
    {nullptr, 64, -1, {"zutty", false, false, false, false, true}},
    // libvterm (vim's and neovim's terminals, and the tests' own terminal).
    {nullptr, 0, 100, {"libvterm", true, false, false, false}},
};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TerminalTraits Recognise(const std::string& version, const std::vector<int>& secondary) {
  if (!version.empty()) {
    for (const Known& k : kKnown)
      if (k.versionPrefix && StartsWith(version, k.versionPrefix)) return k.traits;
  }
  // The attributes alone are taken only from a terminal that gives no
  // version: one that names itself and is not in the table is not known.
  if (version.empty() && secondary.size() >= 2) {
    for (const Known& k : kKnown)
      if (k.kind >= 0 && k.kind == secondary[0] && (k.version < 0 || k.version == secondary[1]))
        return k.traits;
  }
  return {};
}

}  // namespace terminal
