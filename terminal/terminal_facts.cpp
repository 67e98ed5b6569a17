#include "terminal/terminal_facts.h"

#include <string_view>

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

// TERM values and what they tell of the terminal.
enum class TermKind {
  kBbs,           // the bulletin-board kind: code page 437, 16 colours, no terminfo entry needed
  kLinuxConsole,  // the Linux console, whose 16 palette entries can be set
  kTrueColour,    // 24-bit colour, though the terminfo entry does not say
  kGnuScreen,     // GNU screen's own
  kTmux,          // tmux's own
};
enum class Match {
  kExact,   // the name alone
  kFamily,  // the name, or the name and a dash and anything (linux-16color)
  kPrefix,  // anything that starts with the name
};
struct TermFact {
  const char* name;
  Match match;
  TermKind kind;
};
const TermFact kTermFacts[] = {
    {"pcansi", Match::kPrefix, TermKind::kBbs},
    {"ansi-bbs", Match::kExact, TermKind::kBbs},
    {"syncterm", Match::kExact, TermKind::kBbs},
    {"linux", Match::kFamily, TermKind::kLinuxConsole},
    {"xterm-kitty", Match::kFamily, TermKind::kTrueColour},
    {"alacritty", Match::kFamily, TermKind::kTrueColour},
    {"foot", Match::kFamily, TermKind::kTrueColour},
    {"wezterm", Match::kFamily, TermKind::kTrueColour},
    {"contour", Match::kFamily, TermKind::kTrueColour},
    {"xterm-ghostty", Match::kFamily, TermKind::kTrueColour},
    {"iterm2", Match::kFamily, TermKind::kTrueColour},
    {"screen", Match::kPrefix, TermKind::kGnuScreen},
    {"tmux", Match::kPrefix, TermKind::kTmux},
};

bool Is(std::string_view term, TermKind kind) {
  for (const TermFact& f : kTermFacts) {
    if (f.kind != kind) continue;
    const std::string_view name = f.name;
    switch (f.match) {
      case Match::kExact: if (term == name) return true; break;
      case Match::kFamily:
        if (term == name || (term.starts_with(name) && term.size() > name.size() && term[name.size()] == '-'))
          return true;
        break;
      case Match::kPrefix: if (term.starts_with(name)) return true; break;
    }
  }
  return false;
}

}  // namespace

bool BbsKind(const std::string& term) { return Is(term, TermKind::kBbs); }
bool LinuxConsole(const std::string& term) { return Is(term, TermKind::kLinuxConsole); }
bool KnownTrueColour(const std::string& term) { return Is(term, TermKind::kTrueColour); }
bool GnuScreensTerm(const std::string& term) { return Is(term, TermKind::kGnuScreen); }

bool InsideMultiplexer(const char* term, const char* tmux, const char* sty) {
  if ((tmux && *tmux) || (sty && *sty)) return true;
  if (term == nullptr) return false;
  return Is(term, TermKind::kGnuScreen) || Is(term, TermKind::kTmux);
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
