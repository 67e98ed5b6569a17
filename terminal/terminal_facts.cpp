#include "terminal/terminal_facts.h"

#include <cstring>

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
    // libvterm (vim's and neovim's terminals, and the tests' own terminal).
    {nullptr, 0, 100, {"libvterm", true, false, false, false}},
};

}  // namespace

bool BbsKind(const std::string& term) {
  return term.starts_with("pcansi") || term == "ansi-bbs" || term == "syncterm";
}

bool LinuxConsole(const std::string& term) { return term == "linux" || term.starts_with("linux-"); }

bool KnownTrueColour(const std::string& term) {
  for (const char* t : {"xterm-kitty", "alacritty", "foot", "wezterm", "contour", "xterm-ghostty", "iterm2"})
    if (term == t || term.starts_with(std::string(t) + "-")) return true;
  return false;
}

bool GnuScreensTerm(const std::string& term) { return term.starts_with("screen"); }

bool InsideMultiplexer(const char* term, const char* tmux, const char* sty) {
  if ((tmux && *tmux) || (sty && *sty)) return true;
  if (term == nullptr) return false;
  return std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0;
}

TerminalTraits Recognise(const std::string& version, const std::vector<int>& secondary) {
  if (!version.empty()) {
    for (const Known& k : kKnown)
      if (k.versionPrefix && version.starts_with(k.versionPrefix)) return k.traits;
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
