// The terminal host in terminals of other kinds, seen from a pseudo-terminal
// and libvterm set up as that kind: 256 and 16 colours, a single-byte
// character set and code page 437 itself, the Linux console's palette, a
// start below the shell's earlier lines, job control with bg, mouse reports
// and accents typed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/pty/shell.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr int kTimeoutMs = 10000;

pty::Session::Options In(const TempDir& dir, const char* term, const char* colorterm) {
  pty::Session::Options o;
  o.workingDirectory = dir.path;
  o.term = term;
  o.colorterm = colorterm;
  return o;
}

// The demo waits at its name prompt: its file is open, the prompt and the
// cursor after it are shown (the cursor comes last in a frame).
bool AtNamePrompt(const TempDir& dir, const pty::VirtualTerminal& t) {
  return fs::exists(dir.path / "demo.txt") && t.Text(4) == "name:" && t.CursorVisible() && t.CursorRow() == 4 &&
         t.CursorColumn() == 6;
}

// The demo in a terminal that answers the start-up round with `replies`
// alone, typed once the round's questions are out; at its name prompt, or
// null (the test failed) when either did not come in time.
std::unique_ptr<pty::Session> DemoAnsweredWith(const TempDir& dir, const std::string& replies) {
  pty::Session::Options o = In(dir, "xterm-256color", "truecolor");
  o.answers = false;
  auto s = std::make_unique<pty::Session>(std::vector<std::string>{DEMO_PROGRAM}, o);
  if (!s->WaitFor([&](const pty::VirtualTerminal&) { return s->Output().find("\x1b[c") != std::string::npos; },
                  kTimeoutMs)) {
    ADD_FAILURE() << "the start-up round was never asked";
    return nullptr;
  }
  s->Type(replies);
  if (!s->WaitFor([&](const pty::VirtualTerminal& t) { return AtNamePrompt(dir, t); }, kTimeoutMs)) {
    ADD_FAILURE() << "the demo never came to its name prompt";
    return nullptr;
  }
  return s;
}

// The demo's cells once its fade is done, told as palette entries: xterm's
// 6x6x6 cube (16 + 36r + 6g + b, levels 0, 95, 135, 175, 215, 255) and grey
// ramp (232 + n for 8 + 10n), or the 16 ANSI colours (red 1, blue 4, +8
// bright) for the text mode's 16.
TEST(TerminalKinds, ColourDepthsGivePaletteEntries) {
  const struct {
    const char* name;
    const char* term;
    int yellowFg, blackBg;  // cell 1,1: yellow (FFFF55) on black
    int blueFg, redBg;      // cell 1,2: light blue (5555FF) on red (AA0000)
    int greyBlock;          // the full block in light grey (AAAAAA), a blank on that colour
  } cases[] = {
      {"256 colours", "xterm-256color", 16 + 36 * 5 + 6 * 5 + 1, 16, 16 + 36 * 1 + 6 * 1 + 5, 16 + 36 * 3, 232 + 16},
      {"16 colours", "xterm", 8 + 3, 0, 8 + 4, 1, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    pty::Session s({DEMO_PROGRAM}, In(dir, c.term, ""));
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
      return AtNamePrompt(dir, t) && t.At(0, 0).fgIndex == c.yellowFg;
    }, kTimeoutMs)) << s.Screen().Text(4) << " fg " << s.Screen().At(0, 0).fgIndex;
    const pty::VirtualTerminal& t = s.Screen();
    EXPECT_EQ(t.At(0, 0).glyph, U'K');
    EXPECT_EQ(t.At(0, 0).bgIndex, c.blackBg);
    EXPECT_EQ(t.At(0, 1).fgIndex, c.blueFg);
    EXPECT_EQ(t.At(0, 1).bgIndex, c.redBg);
    EXPECT_EQ(t.At(27, 23).glyph, U' ');
    EXPECT_EQ(t.At(27, 23).bgIndex, c.greyBlock);
    EXPECT_EQ(t.At(28, 23).glyph, U'\u2584');  // a half block carries both colours
    EXPECT_EQ(t.At(28, 23).bgIndex, c.blackBg);
    // No 24-bit colour anywhere.
    EXPECT_EQ(s.Output().find("38;2;"), std::string::npos);
    EXPECT_EQ(s.Output().find("48;2;"), std::string::npos);
    s.Type("x\rq");
    EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
  }
}

// A terminal in ISO-8859-1 (the locale named so, whether or not it is
// installed): letters it has as its own bytes, box and block glyphs as ASCII
// stand-ins, and a Latin-1 key read back as code page 437.
TEST(TerminalKinds, Latin1TerminalGetsItsOwnBytesAndStandIns) {
  TempDir dir;
  pty::Session::Options o = In(dir, "xterm-256color", "truecolor");
  o.locale = "en_US.ISO-8859-1";
  o.charset = "ISO-8859-1";
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return AtNamePrompt(dir, t); }, kTimeoutMs))
      << s.Screen().Text(4);
  const pty::VirtualTerminal& t = s.Screen();
  // Codes c stand at row 21 + c / 64, column c % 64 (from 0: 20 + c / 64).
  const struct {
    int code;
    char32_t shown;
  } cells[] = {
      {130, U'\u00E9'}, {225, U'\u00DF'}, {152, U'\u00FF'}, {'A', U'A'},   // in Latin-1
      {176, U':'}, {178, U':'}, {196, U'-'}, {179, U'|'}, {197, U'+'}, {218, U'+'},  // stand-ins
      {223, U'#'}, {220, U'#'}, {219, U' '},  // half blocks; the full block is a blank on its colour
  };
  for (const auto& c : cells) EXPECT_EQ(t.At(c.code % 64, 20 + c.code / 64).glyph, c.shown) << c.code;
  EXPECT_EQ(s.Output().find("\xe2\x96"), std::string::npos) << "no block in UTF-8";
  s.Type("\xe9\r");  // é in Latin-1
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return dir.Read("demo.txt") == "header\r\nname: \x82\r\n"; },
                        kTimeoutMs))
      << dir.Read("demo.txt");
  s.Type("q");
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
}

// A terminal of the bulletin-board kind shows code page 437 itself: every
// code from 20h up goes out as its own byte.
TEST(TerminalKinds, BbsTerminalGetsCodePage437Bytes) {
  TempDir dir;
  pty::Session::Options o = In(dir, "ansi-bbs", "");
  o.charset = "IBM437";
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return fs::exists(dir.path / "demo.txt"); }, kTimeoutMs));
  s.Pump(200);
  // Row 23 of the demo: codes 192-255 in one colour, sent in one piece up to
  // the full block (219), which is a blank on its colour.
  std::string row;
  for (int code = 192; code < 219; ++code) row += static_cast<char>(code);
  EXPECT_NE(s.Output().find(row), std::string::npos);
  std::string high;  // codes 80h-9Fh (letters with accents), which a UTF-8 terminal never gets as bytes
  for (int code = 128; code < 160; ++code) high += static_cast<char>(code);
  EXPECT_NE(s.Output().find(high), std::string::npos);
  EXPECT_EQ(s.Output().find("\xe2\x96"), std::string::npos) << "no UTF-8";
  // Read back as a code page 437 terminal shows it: glyph for glyph.
  const struct {
    int code;
    char32_t shown;
  } cells[] = {{130, U'\u00E9'}, {176, U'\u2591'}, {196, U'\u2500'}, {201, U'\u2554'}, {223, U'\u2580'}, {219, U' '}};
  for (const auto& c : cells) EXPECT_EQ(s.Screen().At(c.code % 64, 20 + c.code / 64).glyph, c.shown) << c.code;
  s.Type("\x82\r");  // é as the code page's own byte
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return dir.Read("demo.txt") == "header\r\nname: \x82\r\n"; },
                        kTimeoutMs))
      << dir.Read("demo.txt");
  s.Type("q");
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
}

// On the Linux console the fades are the console's own palette: ESC ] P with
// the entry (ANSI order) and the colour in hex, the cells in the colour
// numbers; reset (ESC ] R) on the way out.
TEST(TerminalKinds, LinuxConsolePaletteFollowsTheDac) {
  TempDir dir;
  pty::Session::Options o = In(dir, "linux", "");
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return fs::exists(dir.path / "demo.txt"); }, kTimeoutMs));
  s.Pump(200);
  const std::string& out = s.Output();
  // Yellow, text colour 14, is ANSI entry 11 (b); blue 9 is entry 12 (c).
  EXPECT_NE(out.find("\x1b]Pbffff55"), std::string::npos);
  EXPECT_NE(out.find("\x1b]Pc5555ff"), std::string::npos);
  EXPECT_NE(out.find("\x1b]Pb000000"), std::string::npos) << "the fade starts from black";
  EXPECT_EQ(out.find("38;2;"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?2c"), std::string::npos) << "the console's underline cursor";
  s.Type("x\rq");
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  const std::size_t reset = s.Output().rfind("\x1b]R");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_EQ(s.Output().find("\x1b]P", reset), std::string::npos) << "nothing set after the reset";
  EXPECT_NE(s.Output().find("\x1b[?0c", reset - 8), std::string::npos);
}

// appgen starts on the line below the shell's command, its earlier lines
// kept; from the last row the loading lines scroll them up, as on DOS.
TEST(TerminalKinds, StartBelowEarlierOutput) {
  const std::string appgen = std::string(BIN_DIR) + "/appgen";
  if (access(appgen.c_str(), X_OK) != 0) GTEST_SKIP() << "appgen is not built";
  {
    SCOPED_TRACE("cursor mid-screen");
    pty::Session::Options o;
    o.before = "one\r\ntwo\r\n$ appgen\r\n";
    pty::Session s({appgen}, o);
    ASSERT_TRUE(s.WaitForText("LOADiNG KEEP YOUR PAiNTS ON!", kTimeoutMs)) << s.Screen().Text(4);
    const pty::VirtualTerminal& t = s.Screen();
    EXPECT_EQ(t.Text(0), "one");
    EXPECT_EQ(t.Text(1), "two");
    EXPECT_EQ(t.Text(2), "$ appgen");
    EXPECT_EQ(t.Text(3), "");
    EXPECT_EQ(t.Text(4), "        KAVREN APPLiCATiON GENERATOR v1.1");
    EXPECT_EQ(t.Text(6).substr(0, 45), "                LOADiNG KEEP YOUR PAiNTS ON!.");
    s.Signal(SIGTERM);
    s.WaitExit(kTimeoutMs);
  }
  {
    SCOPED_TRACE("cursor on the last row");
    pty::Session::Options o;
    for (int n = 1; n <= 30; ++n) o.before += "line " + std::to_string(n) + "\r\n";
    pty::Session s({appgen}, o);
    ASSERT_TRUE(s.WaitForText("LOADiNG KEEP YOUR PAiNTS ON!", kTimeoutMs)) << s.Screen().Text(24);
    const pty::VirtualTerminal& t = s.Screen();
    // Three line feeds from the last row: the shell's lines three rows up.
    for (int row = 0; row <= 20; ++row) EXPECT_EQ(t.Text(row), "line " + std::to_string(row + 10)) << row;
    EXPECT_EQ(t.Text(21), "");
    EXPECT_EQ(t.Text(22), "        KAVREN APPLiCATiON GENERATOR v1.1");
    EXPECT_EQ(t.Text(23), "");
    EXPECT_EQ(t.Text(24).substr(0, 45), "                LOADiNG KEEP YOUR PAiNTS ON!.");
    s.Signal(SIGTERM);
    s.WaitExit(kTimeoutMs);
  }
  {
    SCOPED_TRACE("a terminal that does not say where its cursor is");
    pty::Session::Options o;
    o.before = "one\r\ntwo\r\n";
    o.answers = false;
    pty::Session s({appgen}, o);
    ASSERT_TRUE(s.WaitForText("LOADiNG KEEP YOUR PAiNTS ON!", kTimeoutMs));
    EXPECT_FALSE(s.Screen().Contains("one"));
    EXPECT_EQ(s.Screen().Text(1), "        KAVREN APPLiCATiON GENERATOR v1.1");
    s.Signal(SIGTERM);
    s.WaitExit(kTimeoutMs);
  }
}

// A terminal with no colours (TERM=vt100): appgen's menu with no colour
// control at all, the highlighted item told apart by bold, moving with the
// cursor keys.
TEST(TerminalKinds, MonochromeTerminalShowsTheMenuHighlightInBold) {
  const std::string appgen = std::string(BIN_DIR) + "/appgen";
  ASSERT_EQ(access(appgen.c_str(), X_OK), 0) << "appgen is not built";
  TempDir dir;
  pty::Session s({appgen}, In(dir, "vt100", ""));
  auto menuWith = [](int item) {
    return [item](const pty::VirtualTerminal& t) {
      if (t.Text(20).find("jump in as an  ansi guy") == std::string::npos) return false;
      for (int i = 1; i <= 4; ++i) {
        const pty::Cell c = t.At(27, 19 + i);
        if ((c.bold || c.reverse) != (i == item)) return false;
      }
      return true;
    };
  };
  ASSERT_TRUE(s.WaitFor(menuWith(1), 30000)) << s.Screen().Text(20);
  s.Type("\x1b[B");
  ASSERT_TRUE(s.WaitFor(menuWith(2), kTimeoutMs));
  const std::string& out = s.Output();
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
    if (end >= out.size() || out[end] != 'm') continue;
    const std::string params = out.substr(at + 2, end - at - 2);
    ASSERT_EQ(params.find_first_not_of("017;"), std::string::npos) << "SGR " << params;
  }
  s.Signal(SIGTERM);
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
}

// A terminal that answers nothing costs one wait at start, whatever the
// drawing: every question goes out in one round, asked once.
TEST(TerminalKinds, ASilentTerminalIsAskedOnce) {
  for (const char* graphics : {"auto", "text"}) {
    SCOPED_TRACE(graphics);
    TempDir dir;
    pty::Session::Options o = In(dir, "xterm-256color", "truecolor");
    o.answers = false;
    o.environment = {{"KAVREN_GRAPHICS", graphics}};
    pty::Session s({DEMO_PROGRAM}, o);
    ASSERT_TRUE(s.WaitForText("name:", kTimeoutMs));
    s.Type("x\rq");
    EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
    const std::string& out = s.Output();
    for (const char* question : {"\x1b[c", "\x1b[6n", "\x1b[>q", "\x1b[>c"}) {
      EXPECT_NE(out.find(question), std::string::npos) << "not asked: " << question + 1;
      EXPECT_EQ(out.find(question), out.rfind(question)) << "asked twice: " << question + 1;
    }
    EXPECT_LT(out.find("\x1b[6n"), out.find("\x1b[c")) << "the primary attributes close the round";
  }
}

// A terminal that names itself as one known to take OSC 12 (xterm, here
// answered by hand) gets the cursor in the card's colour for it, and its own
// cursor colour back (OSC 112) on the way out, at the end and by a signal;
// one that does not name itself gets neither.
TEST(TerminalKinds, CursorColourSetWhereKnownAndGivenBackOnEveryWayOut) {
  const struct {
    const char* name;
    std::string replies;
    bool known;
    bool bySignal;
  } cases[] = {
      {"xterm, to the end", "\x1b[1;1R\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2c", true, false},
      {"xterm, by SIGTERM", "\x1b[1;1R\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2c", true, true},
      {"a terminal not known", "\x1b[1;1R\x1b[>1;10;0c\x1b[?62c", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::unique_ptr<pty::Session> demo = DemoAnsweredWith(dir, c.replies);
    ASSERT_TRUE(demo);
    pty::Session& s = *demo;
    if (c.bySignal) {
      s.Signal(SIGTERM);
    } else {
      s.Type("x\rq");
    }
    EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
    const std::string& out = s.Output();
    const std::size_t set = out.rfind("\x1b]12;#"), reset = out.rfind("\x1b]112\x1b\\");
    EXPECT_EQ(set != std::string::npos, c.known);
    EXPECT_EQ(reset != std::string::npos, c.known);
    if (c.known && set != std::string::npos && reset != std::string::npos) { EXPECT_GT(reset, set); }
  }
}

// Alt+Shift+P, Alt+] and the like send what opens a control string; the
// keys after them are keys all the same: at once when a control key such as
// Enter shows no answer is coming, and a moment after the opener when keys
// keep coming one by one with no end of a string among them.
TEST(TerminalKinds, AltKeysThatOpenAControlStringLoseNoKeys) {
  TempDir dir;
  pty::Session s({DEMO_PROGRAM}, In(dir, "xterm-256color", "truecolor"));
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return AtNamePrompt(dir, t); }, kTimeoutMs));
  s.Type("\x1bPab\x1b]cd\r");
  ASSERT_TRUE(s.WaitForText("keys:", kTimeoutMs));
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: abcd\r\n");
  // Typed one by one, a tenth of a second apart, for up to four seconds:
  // each key keeps the string open only until its moment is over.
  s.Type("\x1bPe");
  bool shown = false;
  for (int i = 0; i < 40 && !shown; ++i) {
    shown = s.WaitFor([](const pty::VirtualTerminal& t) { return t.Text(5).find("keys: 0 25 101") == 0; }, 100);
    if (!shown) s.Type("f");
  }
  EXPECT_TRUE(shown) << s.Screen().Text(5);
  s.Type("\x1b_g\tq");
  ASSERT_TRUE(s.WaitForText("bye", kTimeoutMs));
  EXPECT_NE(s.Screen().Text(5).find(" 103 9"), std::string::npos) << s.Screen().Text(5);
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
}

// A terminal whose XTVERSION answer stops short of its ST: the next answer
// cuts it, the round still closes, and keys work from the first.
TEST(TerminalKinds, AnAnswerCutShortLeavesTheKeysWorking) {
  const struct {
    const char* name;
    std::string replies;
  } cases[] = {
      {"cut by the device attributes", "\x1b[1;1R\x1bP>|XTerm(379)\x1b[>41;379;0c\x1b[?64;1;2c"},
      {"and nothing after it", "\x1b[1;1R\x1bP>|XTerm(379)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::unique_ptr<pty::Session> demo = DemoAnsweredWith(dir, c.replies);
    ASSERT_TRUE(demo);
    pty::Session& s = *demo;
    s.Type("ab\r");
    ASSERT_TRUE(s.WaitForText("keys:", kTimeoutMs));
    EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: ab\r\n");
    s.Type("q");
    EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
  }
}

// Ctrl+Z, then bg: the program runs on in the background without drawing
// and without taking the terminal; fg gives it raw mode and the picture back.
TEST(TerminalKinds, StopThenBackgroundThenForeground) {
  TempDir dir;
  pty::Session::Options o;
  o.workingDirectory = dir.path;
  pty::Session s(pty::InteractiveShell(), o);
  ASSERT_TRUE(pty::SetShellPrompt(s, kTimeoutMs));
  s.Type(std::string(DEMO_PROGRAM) + "\r");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return AtNamePrompt(dir, t); }, kTimeoutMs));
  s.Type("ab");
  ASSERT_TRUE(s.WaitForText("name: ab", kTimeoutMs));
  s.Type("\x1a");
  ASSERT_TRUE(s.WaitForText("Stopped", kTimeoutMs));
  s.Type("bg\r");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    for (int row = 0; row < t.Rows(); ++row)
      if (t.Text(row).find("&") != std::string::npos) return true;
    return false;
  }, kTimeoutMs));
  s.Screen().Feed("\x1b[2J");
  s.Pump(500);
  EXPECT_FALSE(s.Screen().Contains("KAVREN")) << "nothing drawn from the background";
  s.Type("fg\r");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(0) == "KAVREN DEMO" && t.Text(4) == "name: ab";
  }, kTimeoutMs)) << s.Screen().Text(0) << "|" << s.Screen().Text(4);
  EXPECT_EQ(s.Modes().c_lflag & (ECHO | ICANON), 0u) << "raw mode again";
  s.Type("c\r");
  ASSERT_TRUE(s.WaitForText("keys:", kTimeoutMs));
  s.Type("\x1b[A");
  ASSERT_TRUE(s.WaitForText("keys: 0 72", kTimeoutMs)) << "a cursor key, not ^[[A";
  s.Type("q");
  ASSERT_TRUE(s.WaitFor(pty::ShowsShellPrompt, kTimeoutMs)) << "the shell's prompt after the program";
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: abc\r\n");
  s.Type("exit\r");
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
}

// A mouse report left on by something else is dropped whole, and a letter
// with a combining accent is the accented letter.
TEST(TerminalKinds, MouseReportsDroppedAndAccentsComposed) {
  TempDir dir;
  pty::Session s({DEMO_PROGRAM}, In(dir, "xterm-256color", "truecolor"));
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return AtNamePrompt(dir, t); }, kTimeoutMs));
  s.Type("a\x1b[M !!b\x1b[<0;12;5Me\xcc\x81\r");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return dir.Read("demo.txt").size() > 8; }, kTimeoutMs));
  s.Pump(100);
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: ab\x82\r\n");
  s.Type("q");
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
}

}  // namespace
