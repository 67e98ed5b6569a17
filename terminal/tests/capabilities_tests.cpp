#include "terminal/capabilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using terminal::Charset;
using terminal::ColourDepth;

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
    const terminal::Capabilities caps = terminal::Detect({c.term, c.colorterm, c.locale, c.codeset});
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
    terminal::Description d{c.term, "truecolor", "C.UTF-8", "UTF-8"};
    d.insideGnuScreen = c.insideGnuScreen;
    EXPECT_EQ(terminal::Detect(d).depth, c.depth) << c.term << (c.insideGnuScreen ? " in screen" : "");
  }
}

TEST(Capabilities, RefusalsSayWhy) {
  EXPECT_EQ(terminal::Detect({"dumb", "", "C", "ANSI_X3.4-1968"}).refusal,
            "needs a terminal that can place its cursor, and TERM=dumb cannot");
  EXPECT_EQ(terminal::Detect({"", "", "C", "ANSI_X3.4-1968"}).refusal,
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
    const terminal::Capabilities caps = terminal::Detect({c.term, "", "C.UTF-8", "UTF-8"});
    EXPECT_EQ(caps.repeat, c.repeat) << c.term;
    EXPECT_EQ(caps.erase, c.erase) << c.term;
    EXPECT_EQ(caps.cursorShape, c.shape) << c.term;
    EXPECT_EQ(caps.cursorReset, c.reset) << c.term;
  }
}

}  // namespace
