#include "terminal/capabilities.h"
#include "terminal/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using terminal::Charset;
using terminal::ColourDepth;

// A terminal as TERM, COLORTERM and the locale describe it, outside a
// multiplexer and with no KAVREN_GRAPHICS.
terminal::Description Described(const char* term, const char* colorterm, const char* locale, const char* codeset) {
  terminal::Description d;
  d.term = term;
  d.colorterm = colorterm;
  d.locale = locale;
  d.codeset = codeset;
  return d;
}

// Terminal descriptions as users have them, read against the system's
// terminfo database (Debian's ncurses-base and ncurses-term).
TEST(Capabilities, TerminalDescriptionsGiveDepthCharsetAndRefusals) {
  const struct {
    const char* term;
    const char* colorterm;
    const char* locale;
    const char* codeset;
    ColourDepth depth;
    Charset charset;
    bool refused;
  } cases[] = {
      {"xterm-256color", "truecolor", "en_US.UTF-8", "UTF-8", ColourDepth::kTrueColour, Charset::kUtf8, false},
      {"xterm-256color", "24bit", "C.UTF-8", "UTF-8", ColourDepth::kTrueColour, Charset::kUtf8, false},
      {"xterm-256color", "", "en_US.UTF-8", "UTF-8", ColourDepth::k256, Charset::kUtf8, false},
      {"xterm-direct", "", "en_US.UTF-8", "UTF-8", ColourDepth::kTrueColour, Charset::kUtf8, false},
      {"xterm-kitty", "", "C", "ANSI_X3.4-1968", ColourDepth::kTrueColour, Charset::kUtf8, false},
      {"xterm", "", "POSIX", "ANSI_X3.4-1968", ColourDepth::k16, Charset::kUtf8, false},
      {"screen", "", "en_US.ISO-8859-1", "ISO-8859-1", ColourDepth::k16, Charset::kOther, false},
      {"screen-256color", "", "de_DE.UTF-8", "UTF-8", ColourDepth::k256, Charset::kUtf8, false},
      {"tmux-256color", "", "en_US.UTF-8", "UTF-8", ColourDepth::k256, Charset::kUtf8, false},
      {"tmux-256color", "truecolor", "en_US.UTF-8", "UTF-8", ColourDepth::kTrueColour, Charset::kUtf8, false},
      {"linux", "", "en_US.UTF-8", "UTF-8", ColourDepth::kLinuxPalette, Charset::kUtf8, false},
      {"linux", "", "ru_RU.KOI8-R", "KOI8-R", ColourDepth::kLinuxPalette, Charset::kOther, false},
      // No colours in the entry: bold and reverse video only.
      {"vt100", "", "C", "ANSI_X3.4-1968", ColourDepth::kMono, Charset::kUtf8, false},
      {"vt220", "", "en_US.UTF-8", "UTF-8", ColourDepth::kMono, Charset::kUtf8, false},
      {"xterm-mono", "", "en_US.UTF-8", "UTF-8", ColourDepth::kMono, Charset::kUtf8, false},
      {"vt100", "truecolor", "en_US.UTF-8", "UTF-8", ColourDepth::kTrueColour, Charset::kUtf8, false},
      {"xterm", "", "en_US.CP437", "IBM437", ColourDepth::k16, Charset::kCp437, false},
      {"pcansi", "", "en_US.UTF-8", "UTF-8", ColourDepth::k16, Charset::kCp437, false},
      {"ansi-bbs", "", "C", "ANSI_X3.4-1968", ColourDepth::k16, Charset::kCp437, false},
      {"syncterm", "truecolor", "C", "ANSI_X3.4-1968", ColourDepth::k16, Charset::kCp437, false},
      {"dumb", "", "C.UTF-8", "UTF-8", ColourDepth::k16, Charset::kUtf8, true},
      {"", "", "C.UTF-8", "UTF-8", ColourDepth::k16, Charset::kUtf8, true},
      {"no-such-terminal", "truecolor", "C.UTF-8", "UTF-8", ColourDepth::kTrueColour, Charset::kUtf8, true},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.term) + " / " + c.colorterm + " / " + c.locale;
    const terminal::Capabilities caps = terminal::Detect(Described(c.term, c.colorterm, c.locale, c.codeset));
    EXPECT_EQ(!caps.refusal.empty(), c.refused) << name << ": " << caps.refusal;
    if (c.refused) continue;
    EXPECT_EQ(caps.depth, c.depth) << name;
    EXPECT_EQ(caps.charset, c.charset) << name;
  }
}

// A window of GNU screen inherits COLORTERM from the terminal screen runs in;
// screen's own TERM tells what the window takes. tmux, whose TERM may also
// be screen's, turns 24-bit colour into its terminal's depth itself.
TEST(Capabilities, ColortermInsideGnuScreenIsTheOuterTerminals) {
  const struct {
    const char* term;
    bool insideGnuScreen;
    ColourDepth depth;
  } cases[] = {
      {"screen", true, ColourDepth::k16},
      {"screen-256color", true, ColourDepth::k256},
      {"screen", false, ColourDepth::kTrueColour},
      {"xterm-256color", true, ColourDepth::kTrueColour},
  };
  for (const auto& c : cases) {
    terminal::Description d = Described(c.term, "truecolor", "C.UTF-8", "UTF-8");
    d.insideGnuScreen = c.insideGnuScreen;
    EXPECT_EQ(terminal::Detect(d).depth, c.depth) << c.term << (c.insideGnuScreen ? " in screen" : "");
  }
}

TEST(Capabilities, RefusalsSayWhy) {
  EXPECT_EQ(terminal::Detect(Described("dumb", "", "C", "ANSI_X3.4-1968")).refusal,
            "needs a terminal that can place its cursor, and TERM=dumb cannot");
  EXPECT_EQ(terminal::Detect(Described("", "", "C", "ANSI_X3.4-1968")).refusal,
            "needs a terminal that can place its cursor, and TERM is not set");
}

// The terminal's own controls for repeating a glyph and erasing cells, and
// its cursor shape, as the terminfo entries and the console kinds have them.
// Terminals that wrap as soon as column 80 is written (ANSI.SYS's kind) get
// autowrap held off while the program runs and given back on the way out.
TEST(Capabilities, RepeatEraseAndCursorShape) {
  const struct {
    const char* term;
    bool repeat, erase;
    const char* shape;
    const char* reset;
  } cases[] = {
      {"xterm-256color", true, true, "\x1b[3 q", "\x1b[0 q"},
      {"screen", false, false, "\x1b[3 q", "\x1b[0 q"},
      {"linux", false, true, "\x1b[?2c", "\x1b[?0c"},
      {"ansi-bbs", false, false, "\x1b[?7l", "\x1b[?7h"},
      {"syncterm", false, false, "\x1b[?7l", "\x1b[?7h"},
      {"pc3", false, false, "\x1b[3 q\x1b[?7l", "\x1b[0 q\x1b[?7h"},
      {"ansi", true, false, "\x1b[3 q\x1b[?7l", "\x1b[0 q\x1b[?7h"},
  };
  for (const auto& c : cases) {
    const terminal::Capabilities caps = terminal::Detect(Described(c.term, "", "C.UTF-8", "UTF-8"));
    EXPECT_EQ(caps.repeat, c.repeat) << c.term;
    EXPECT_EQ(caps.erase, c.erase) << c.term;
    EXPECT_EQ(caps.cursorShape, c.shape) << c.term;
    EXPECT_EQ(caps.cursorReset, c.reset) << c.term;
  }
}

}  // namespace

// The profile the run keeps: what the environment and the entry say, with
// the round's answers confirming REP and OSC 12 and placing the cursor.
TEST(Profile, EnvironmentTerminfoAndTheRoundGiveOneProfile) {
  const struct {
    const char* term;
    const char* version;  // XTVERSION's answer; empty: none
    int cursorColumn, cursorRow;
    const char* graphics;  // KAVREN_GRAPHICS; null: unset
    bool repeat, cursorColour;
    int startColumn, startRow;
    bool warned;
  } cases[] = {
      {"xterm-256color", "XTerm(379)", 30, 10, nullptr, true, true, 30, 10, false},
      // An answer beyond the 80x24 screen stands for its last row and column.
      {"xterm-256color", "XTerm(379)", 200, 40, "text", true, true, 79, 23, false},
      // A terminal not in the table is believed no REP its entry claims.
      {"xterm-256color", "Unheard-of(1)", -1, -1, nullptr, false, false, -1, -1, false},
      // No colours: no cursor colour either.
      {"vt100", "XTerm(379)", 0, 0, "bogus", false, false, 0, 0, true},
  };
  for (const auto& c : cases) {
    terminal::Description env = Described(c.term, "", "C.UTF-8", "UTF-8");
    if (c.graphics) env.graphics = c.graphics;
    terminal::StartRound round;
    round.answers.version = c.version;
    round.answers.attributes = true;
    round.answers.cursorColumn = c.cursorColumn;
    round.answers.cursorRow = c.cursorRow;
    round.columns = 80;
    round.rows = 24;
    const terminal::TerminalProfile p = terminal::DecideProfile(env, terminal::Detect(env), round);
    const std::string name = std::string(c.term) + " / " + c.version;
    EXPECT_EQ(p.caps.repeat, c.repeat) << name;
    EXPECT_EQ(p.caps.cursorColour, c.cursorColour) << name;
    EXPECT_EQ(p.caps.startColumn, c.startColumn) << name;
    EXPECT_EQ(p.caps.startRow, c.startRow) << name;
    EXPECT_EQ(!p.settingWarning.empty(), c.warned) << name;
    EXPECT_EQ(p.drawing.drawing, terminal::Drawing::kText) << name;
  }
}
