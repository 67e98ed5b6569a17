// The terminal host seen from a real terminal: the demo program runs on a
// pseudo-terminal and libvterm shows what a user would see.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/pty/pty_harness.h"
#include "tests/pty/shell.h"
#include "tests/support/stdout_destination.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 10000;

using testsupport::TempDir;

pty::Session::Options In(const TempDir& dir, int columns = 80, int rows = 25) {
  pty::Session::Options o;
  o.columns = columns;
  o.rows = rows;
  o.workingDirectory = dir.path;
  return o;
}

// The terminal's modes as they were before the program: the ones that the
// program changes must all be back.
void ExpectCookedModes(const termios& t) {
  const termios cooked = pty::CookedModes();
  EXPECT_EQ(t.c_lflag, cooked.c_lflag);
  EXPECT_EQ(t.c_iflag, cooked.c_iflag);
  EXPECT_EQ(t.c_oflag, cooked.c_oflag);
  EXPECT_EQ(t.c_cc[VMIN], cooked.c_cc[VMIN]);
}

// What the shell writes next appears at the cursor in the terminal's own colours.
void ExpectTerminalHandedBack(pty::Session& s) {
  EXPECT_TRUE(s.Screen().CursorVisible());
  const int column = s.Screen().CursorColumn(), row = s.Screen().CursorRow();
  s.Screen().Feed("$");
  const pty::Cell c = s.Screen().At(column, row);
  EXPECT_EQ(c.glyph, U'$');
  EXPECT_TRUE(c.defaultFg);
  EXPECT_TRUE(c.defaultBg);
}

bool AtNamePrompt(const pty::VirtualTerminal& t) {
  // The title's yellow is the DAC's 63,63,21 once the fade is done; the
  // frame is whole when its cursor is shown again after the prompt, as a
  // read may end inside a frame.
  return t.Text(4) == "name:" && t.At(0, 0).fg == pty::Rgb{0xFF, 0xFF, 0x55} && t.CursorVisible() &&
         t.CursorRow() == 4 && t.CursorColumn() == 6;
}

TEST(TerminalHost, ShowsTheScreenReadsKeysAndHandsTheTerminalBack) {
  TempDir dir;
  pty::Session s({DEMO_PROGRAM}, In(dir));
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs)) << s.Screen().Text(4);
  const pty::VirtualTerminal& t = s.Screen();

  EXPECT_EQ(t.Text(0), "KAVREN DEMO");
  const struct {
    int column, row;
    char32_t glyph;
    pty::Rgb fg, bg;
  } cells[] = {
      {0, 0, U'K', {0xFF, 0xFF, 0x55}, {0, 0, 0}},
      {0, 1, U'b', {0x55, 0x55, 0xFF}, {0xAA, 0, 0}},
      {1, 20, U'\u263A', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
      {7, 20, U'\u2022', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
      {27, 20, U'\u2190', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
      {63, 21, U'\u2302', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
      {2, 22, U'\u00E9', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
      {27, 23, U' ', {0xAA, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA}},  // the full block, 219
      {28, 23, U'\u2584', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},  // the half blocks carry both colours
      {29, 23, U'\u258C', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
      {30, 23, U'\u2590', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
      {31, 23, U'\u2580', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
  };
  for (const auto& c : cells) {
    const pty::Cell got = t.At(c.column, c.row);
    EXPECT_EQ(got.glyph, c.glyph) << c.column << "," << c.row;
    if (c.glyph != U' ') { EXPECT_EQ(got.fg, c.fg) << c.column << "," << c.row; }
    EXPECT_EQ(got.bg, c.bg) << c.column << "," << c.row;
    EXPECT_FALSE(got.defaultBg) << c.column << "," << c.row;
  }
  EXPECT_EQ(t.At(0, 20).glyph, U' ');   // code 0
  EXPECT_EQ(t.At(63, 23).glyph, U' ');  // code 255
  EXPECT_EQ(t.CursorColumn(), 6);
  EXPECT_EQ(t.CursorRow(), 4);
  EXPECT_TRUE(t.CursorVisible());

  s.Type("j\xc3\xa9\x7f\xc3\xa9");  // Backspace as DEL, and é from UTF-8
  s.Type("\r");
  ASSERT_TRUE(s.WaitForText("keys:", kTimeoutMs));
  EXPECT_EQ(t.Text(4), "name: j\u00E9");
  s.Type("\x1b[A\x1bOB\x1b[1;5D\x1b[24~\x1b[[A\n\t");
  s.Type("\x1b");
  ASSERT_TRUE(s.WaitForText(" 27", kTimeoutMs));
  s.Type("A");
  ASSERT_TRUE(s.WaitForText(" 65", kTimeoutMs));
  EXPECT_EQ(t.Text(5), "keys: 0 72 0 80 0 75 0 134 0 59 10 9 27 65");
  s.Type("q");
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: j\x82\r\n");

  EXPECT_EQ(t.Bells(), 1);
  EXPECT_EQ(t.Text(7), "bye");
  EXPECT_EQ(t.Text(0), "KAVREN DEMO");  // the last screen stays
  EXPECT_EQ(t.CursorRow(), 8);
  EXPECT_EQ(t.CursorColumn(), 0);
  ExpectCookedModes(s.Modes());
  ExpectTerminalHandedBack(s);
}

// A paste comes as one burst, far longer than one read of the terminal: all
// of it reaches the program, the 'q' at its end too, with no key after it to
// wake the host again.
TEST(TerminalHost, APasteLongerThanAReadReachesTheProgramWhole) {
  TempDir dir;
  pty::Session s({DEMO_PROGRAM}, In(dir));
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs)) << s.Screen().Text(4);
  s.Type("pasted\r" + std::string(1500, 'z') + "q");
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: pasted\r\n");
}

// Ctrl+Z under a shell with job control: the program stops and hands the
// terminal back; fg gives it raw mode again and a full repaint, and the line
// being typed goes on where it was.
TEST(TerminalHost, CtrlZStopsAndFgRepaintsInFull) {
  TempDir dir;
  pty::Session s(pty::InteractiveShell(), In(dir));
  ASSERT_TRUE(pty::SetShellPrompt(s, kTimeoutMs)) << s.Screen().Text(0) << "|" << s.Screen().Text(1);
  s.Type(std::string(DEMO_PROGRAM) + "\r");
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs)) << s.Screen().Text(4);
  s.Type("ab");
  ASSERT_TRUE(s.WaitForText("name: ab", kTimeoutMs));

  s.Type("\x1a");
  ASSERT_TRUE(s.WaitForText("Stopped", kTimeoutMs));
  EXPECT_TRUE(s.Screen().CursorVisible());
  s.Screen().Feed("\x1b[2J");  // the shell's screen, as someone clearing it would leave it

  s.Type("fg\r");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(0) == "KAVREN DEMO" && t.Text(4) == "name: ab";
  }, kTimeoutMs)) << s.Screen().Text(0) << "|" << s.Screen().Text(4);
  EXPECT_EQ(s.Modes().c_lflag & (ECHO | ICANON), 0u) << "raw mode again";
  s.Type("c\r");
  ASSERT_TRUE(s.WaitForText("keys:", kTimeoutMs));
  s.Type("q");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return t.Text(8) == "sh>"; }, kTimeoutMs))
      << "the shell's prompt after the program's last line: " << s.Screen().Text(8);
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: abc\r\n");
  s.Type("exit\r");
  s.WaitExit(kTimeoutMs);
}

// Keys typed while the terminal is being handed back after a stop went
// through the shell's cooked modes, where Enter's CR became a line feed: they
// reach the program as typed, Enter as Enter. A shell without line editing
// reads its `fg` line alone and leaves the next one queued, cooked, for the
// program it continues.
TEST(TerminalHost, EnterTypedDuringTheHandOverStaysEnter) {
  TempDir dir;
  pty::Session s({"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}, In(dir));
  s.Type("PS1='sh> '\r");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return s.Output().find("sh> ") != std::string::npos; },
                        kTimeoutMs));
  s.Type(std::string(DEMO_PROGRAM) + "\r");
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs)) << s.Screen().Text(4);
  s.Type("ab");
  ASSERT_TRUE(s.WaitForText("name: ab", kTimeoutMs));
  s.Type("\x1a");
  ASSERT_TRUE(s.WaitForText("Stopped", kTimeoutMs));
  s.Type("fg\rcd\r");
  ASSERT_TRUE(s.WaitForText("keys:", kTimeoutMs)) << "the Enter after cd ends the line";
  s.Type("q");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    const std::size_t bye = s.Output().find("bye");
    return bye != std::string::npos && s.Output().find("sh> ", bye) != std::string::npos;
  }, kTimeoutMs)) << "the shell's prompt after the program";
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: abcd\r\n");
  s.Type("exit\r");
  s.WaitExit(kTimeoutMs);
}

// A terminal's answer to where its cursor is, far beyond its screen (a broken
// or forged one), stands for its last row: the picture comes without a
// scroll of a million lines before it.
TEST(TerminalHost, CursorAnswerBeyondTheScreenIsTakenOntoIt) {
  TempDir dir;
  pty::Session::Options o = In(dir);
  o.answers = false;
  o.before = "one\r\n";
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    return s.Output().find("\x1b[6n") != std::string::npos;
  }, kTimeoutMs));
  s.Type("\x1b[999999;999999R");
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs)) << s.Screen().Text(4);
  EXPECT_LT(s.BytesReceived(), 20000u);
  s.Type("x\rq");
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

// Over a slow link a terminal's bytes come split: a cursor key or a colour
// answer whose parameters have begun is waited for across a gap of 50 or
// 150 ms and comes whole, its tail never typed; a lone Escape is still the
// Escape key after a moment.
TEST(TerminalHost, SequencesSplitByAGapComeWhole) {
  // With the terminal asked for its graphics (its answers sorted from the
  // keys first) and in text alone (the key decoder by itself).
  for (const char* graphics : {"auto", "text"}) {
    SCOPED_TRACE(graphics);
    TempDir dir;
    pty::Session::Options o = In(dir);
    o.environment = {{"KAVREN_GRAPHICS", graphics}};
    pty::Session s({DEMO_PROGRAM}, o);
    ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs));
    s.Type("x\r");
    ASSERT_TRUE(s.WaitForText("keys:", kTimeoutMs));
    std::string expected = "keys:";
    for (int gapMs : {50, 150}) {
      SCOPED_TRACE(gapMs);
      s.Type("\x1b[1;");
      s.Pump(gapMs);
      s.Type("5A");
      s.Type("\x1b]11;rgb:00");
      s.Pump(gapMs);
      s.Type("00/0000/0000\x1b\\");
      s.Type("\x1bP1+r54");
      s.Pump(gapMs);
      s.Type("4e\x1b\\z");
      expected += " 0 72 122";
      ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return t.Text(5) == expected; }, kTimeoutMs))
          << s.Screen().Text(5);
    }
    s.Type("\x1b");
    expected += " 27";
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return t.Text(5) == expected; }, kTimeoutMs))
        << s.Screen().Text(5);
    s.Type("b");
    expected += " 98";
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return t.Text(5) == expected; }, kTimeoutMs))
        << s.Screen().Text(5);
    s.Type("q");
    const int status = s.WaitExit(kTimeoutMs);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  }
}

TEST(TerminalHost, RedirectedStandardOutputGoesToItsFile) {
  TempDir dir;
  pty::Session::Options o = In(dir);
  o.stdoutFile = (dir.path / "out.txt").string();
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs));
  s.Type("x\rq");
  const int status = s.WaitExit(kTimeoutMs);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_EQ(dir.Read("out.txt"), "bye\n");
  EXPECT_EQ(s.Screen().Text(7), "");
}

// Standard output that is no terminal takes the bytes, whatever it is: the
// screen's row for them stays empty.
class StandardOutputElsewhere : public testing::TestWithParam<testsupport::Sink> {};

TEST_P(StandardOutputElsewhere, TakesTheBytesAndTheScreenNone) {
  TempDir dir;
  testsupport::StdoutDestination out(GetParam(), dir);
  pty::Session::Options o = In(dir);
  o.stdoutFile = out.Path();
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs));
  s.Type("x\rq");
  const int status = s.WaitExit(kTimeoutMs);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_EQ(out.Received(), GetParam() == testsupport::Sink::kDevNull ? "" : "bye\n");
  EXPECT_EQ(s.Screen().Text(7), "");
  EXPECT_EQ(s.Screen().Text(0), "KAVREN DEMO") << "the screen is the program's still";
}

INSTANTIATE_TEST_SUITE_P(TerminalHost, StandardOutputElsewhere,
                         testing::Values(testsupport::Sink::kFile, testsupport::Sink::kDevNull,
                                         testsupport::Sink::kPipe),
                         [](const auto& info) { return std::string(testsupport::SinkName(info.param)); });

// Ctrl+C typed and SIGTERM sent: the typed data is on disk, the terminal's
// modes are back, the last screen stays with the shell's prompt on the line
// below its last row (a 25-row terminal scrolls one row for it), the process
// ends by the signal.
TEST(TerminalHost, EndingSignalsRestoreTheTerminal) {
  const struct {
    const char* name;
    int signal;
    bool typed;
    int rows;
  } cases[] = {{"Ctrl+C", SIGINT, true, 25},
               {"SIGTERM", SIGTERM, false, 25},
               {"SIGHUP", SIGHUP, false, 25},
               {"SIGTERM in 30 rows", SIGTERM, false, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    pty::Session s({DEMO_PROGRAM}, In(dir, 80, c.rows));
    ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs));
    s.Type("ab");
    ASSERT_TRUE(s.WaitForText("name: ab", kTimeoutMs));
    if (c.typed) s.Type("\x03");
    else s.Signal(c.signal);
    const int status = s.WaitExit(kTimeoutMs);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(dir.Read("demo.txt"), "header\r\n");
    ExpectCookedModes(s.Modes());
    const int up = c.rows == 25 ? 1 : 0;
    EXPECT_EQ(s.Screen().Text(1 - up), "blue on red");
    EXPECT_EQ(s.Screen().Text(4 - up), "name: ab");
    EXPECT_EQ(s.Screen().CursorRow(), 25 - up);
    EXPECT_EQ(s.Screen().CursorColumn(), 0);
    EXPECT_EQ(s.Screen().Text(25 - up), "");
    ExpectTerminalHandedBack(s);
  }
}

// `prog | head -c0`: the line on standard output finds no reader. The process
// ends by SIGPIPE as any other would, but only once the terminal is back.
TEST(TerminalHost, StandardOutputWithoutReaderRestoresTheTerminal) {
  TempDir dir;
  pty::Session::Options o = In(dir);
  o.stdoutReaderGone = true;
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs));
  s.Type("x\rq");
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: x\r\n");
  ExpectCookedModes(s.Modes());
  EXPECT_EQ(s.Screen().Text(0), "blue on red");  // the prompt's line below the picture scrolled it
  EXPECT_EQ(s.Screen().CursorRow(), 24);
  ExpectTerminalHandedBack(s);
}

TEST(TerminalHost, WithoutATerminalRefusesAndCreatesNothing) {
  TempDir dir;
  const pty::Outcome o = pty::RunWithoutTerminal({DEMO_PROGRAM}, dir.path);
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 2);
  EXPECT_EQ(o.stderrText, "terminal_demo: needs a terminal to show its screen and read keys, and has none\n");
  EXPECT_EQ(o.stdoutText, "");
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// A terminal that cannot place its cursor gets one line and status 2, as no
// terminal at all does, and nothing of the picture. So does one whose
// description cannot be read, with the real cause: descriptors up to the
// first free one, which the dynamic loader needs and the terminal then
// takes, leave none for terminfo (ulimit -n 4 in a shell).
TEST(TerminalHost, TerminalWithoutCursorAddressingIsRefused) {
  const struct {
    const char* term;
    const char* message;
    bool fewFiles;  // a descriptor limit of one past the lowest free descriptor
  } cases[] = {
      {"dumb", "terminal_demo: needs a terminal that can place its cursor, and TERM=dumb cannot", false},
      {"", "terminal_demo: needs a terminal that can place its cursor, and TERM is not set", false},
      {"xterm", "terminal_demo: cannot read the description of TERM=xterm: Too many open files", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    TempDir dir;
    pty::Session::Options o = In(dir);
    o.term = c.term;
    if (c.fewFiles) {
      o.beforeExec = [] {
        int free = 3;  // the lowest descriptor free once the program runs
        for (int flags; (flags = ::fcntl(free, F_GETFD)) != -1 && (flags & FD_CLOEXEC) == 0;) ++free;
        const rlimit limit{static_cast<rlim_t>(free) + 1, static_cast<rlim_t>(free) + 1};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      };
    }
    pty::Session s({DEMO_PROGRAM}, o);
    const int status = s.WaitExit(kTimeoutMs);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(s.Screen().Text(0), c.message);
    EXPECT_EQ(s.Screen().Text(1), "");
    EXPECT_EQ(s.BytesReceived(), std::string(c.message).size() + 2) << "the message and its CR LF, nothing else";
    EXPECT_TRUE(fs::is_empty(dir.path));
  }
}

TEST(TerminalHost, SmallTerminalShowsANoticeUntilResized) {
  TempDir dir;
  pty::Session s({DEMO_PROGRAM}, In(dir, 60, 20));
  ASSERT_TRUE(s.WaitForText("needs an 80x24 terminal; this one is 60x20", kTimeoutMs)) << s.Screen().Text(0);
  EXPECT_FALSE(s.Screen().Contains("KAVREN"));
  // The program runs on meanwhile; keys typed unseen are dropped, not acted on.
  s.Type("zz\r");
  s.Resize(70, 25);
  ASSERT_TRUE(s.WaitForText("this one is 70x25", kTimeoutMs));
  s.Type("yy\r");
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitFor(AtNamePrompt, kTimeoutMs)) << s.Screen().Text(4);
  s.Type("zz\r");
  ASSERT_TRUE(s.WaitForText("keys:", kTimeoutMs));
  EXPECT_EQ(s.Screen().Text(0), "KAVREN DEMO");
  EXPECT_EQ(s.Screen().Text(4), "name: zz");
  EXPECT_FALSE(s.Screen().Contains("needs an"));
  s.Resize(100, 30);  // any resize repaints, in a clean terminal
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return t.Text(0) == "KAVREN DEMO"; }, kTimeoutMs));
  s.Type("q");
  const int status = s.WaitExit(kTimeoutMs);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_EQ(dir.Read("demo.txt"), "header\r\nname: zz\r\n");
}

}  // namespace

namespace {

// The real programs, when they are built beside the demo.
std::string Program(const char* name) {
  const std::string path = std::string(BIN_DIR) + "/" + name;
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

TEST(TerminalHostPrograms, LoaderRunsToItsSignatureAndHandsTheTerminalBack) {
  const std::string loader = Program("loader");
  if (loader.empty()) GTEST_SKIP() << "loader is not built";
  const auto start = std::chrono::steady_clock::now();
  pty::Session s({loader});
  const int status = s.WaitExit(60000);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Its waits add up to 14,176 ms (the fades' steps too): the host may put
  // off sleeping them, never skip one.
  EXPECT_GE(ms.count(), 14176);
  // The signature ends on row 25 mid-line; the prompt gets the next line, so
  // the terminal scrolls it up one row.
  EXPECT_EQ(s.Screen().Text(23), "TBL loader 06/96 by Tallow/KVRN");
  EXPECT_EQ(s.Screen().CursorRow(), 24);
  EXPECT_EQ(s.Screen().CursorColumn(), 0);
  ExpectCookedModes(s.Modes());
  ExpectTerminalHandedBack(s);
}

std::string Rows(const pty::VirtualTerminal& t) {
  std::string rows;
  for (int row = 0; row < t.Rows(); ++row) rows += t.Text(row) + "\n";
  return rows + "cursor at " + std::to_string(t.CursorColumn()) + "," + std::to_string(t.CursorRow()) +
         (t.CursorVisible() ? "" : ", hidden");
}

// Rows `from`.. of `whole` as rows 0.. of `part`, `rows` of them, and the
// cursor at the same place.
bool ShowsRowsOf(const pty::VirtualTerminal& part, const pty::VirtualTerminal& whole, int from, int rows) {
  for (int row = 0; row < rows; ++row)
    if (part.Text(row) != whole.Text(from + row)) return false;
  return part.CursorVisible() == whole.CursorVisible() && part.CursorColumn() == whole.CursorColumn() &&
         part.CursorRow() == whole.CursorRow() - from;
}

// 80x24, xterm's and VTE's first size and tmux's window under its status
// line: appgen beside itself in 80x25. The menu's 24 rows that hold the
// cursor, the keys typed acted on, the whole picture once the terminal has
// 25 rows, the notice below 24 rows.
TEST(TerminalHostPrograms, AppgenAtEightyByTwentyFourShowsTheRowsOfTheCursor) {
  const std::string appgen = Program("appgen");
  if (appgen.empty()) GTEST_SKIP() << "appgen is not built";
  TempDir wholeDir, shortDir;
  pty::Session whole({appgen}, In(wholeDir));
  pty::Session cut({appgen}, In(shortDir, 80, 24));
  const auto menuDrawn = [](const pty::VirtualTerminal& t) {
    return t.Contains("jump in as an") && t.Contains("exit Out a here") && t.CursorVisible();
  };
  ASSERT_TRUE(whole.WaitFor(menuDrawn, kTimeoutMs)) << whole.Screen().Text(22);
  const auto sameRows = [&](const pty::VirtualTerminal& t) { return ShowsRowsOf(t, whole.Screen(), 0, 24); };
  ASSERT_TRUE(cut.WaitFor(sameRows, kTimeoutMs)) << Rows(cut.Screen()) << "\nbeside\n" << Rows(whole.Screen());
  EXPECT_FALSE(cut.Screen().Contains("needs an"));
  // Down twice: the highlight on the last item, the cursor with it.
  for (pty::Session* s : {&whole, &cut}) s->Type("\x1b[B\x1b[B");
  ASSERT_TRUE(whole.WaitFor([](const pty::VirtualTerminal& t) { return t.CursorRow() == 23; }, kTimeoutMs));
  const int row = whole.Screen().CursorRow(), column = whole.Screen().CursorColumn();
  ASSERT_TRUE(cut.WaitFor([&](const pty::VirtualTerminal& t) { return t.CursorRow() == row && t.CursorColumn() == column; },
                          kTimeoutMs))
      << "the keys typed at 80x24 were not acted on";
  cut.Resize(80, 25);
  ASSERT_TRUE(cut.WaitFor([&](const pty::VirtualTerminal& t) { return ShowsRowsOf(t, whole.Screen(), 0, 25); },
                          kTimeoutMs))
      << cut.Screen().Text(24);
  cut.Resize(80, 23);
  ASSERT_TRUE(cut.WaitForText("This program needs an 80x24 terminal; this one is 80x23.", kTimeoutMs));
  cut.Resize(80, 24);
  ASSERT_TRUE(cut.WaitFor(sameRows, kTimeoutMs)) << cut.Screen().Text(22);
  for (pty::Session* s : {&whole, &cut}) s->Type("\x03");
  for (pty::Session* s : {&whole, &cut}) {
    const int status = s->WaitExit(kTimeoutMs);
    ASSERT_TRUE(WIFSIGNALED(status));
    ExpectCookedModes(s->Modes());
  }
}

// The loader at 80x24: its signature, printed on row 25 at the end, rolls
// the view a row down, and stays shown above the shell's prompt.
TEST(TerminalHostPrograms, LoaderAtEightyByTwentyFourEndsWithItsSignatureShown) {
  const std::string loader = Program("loader");
  if (loader.empty()) GTEST_SKIP() << "loader is not built";
  TempDir dir;
  pty::Session s({loader}, In(dir, 80, 24));
  const int status = s.WaitExit(60000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(s.Screen().Contains("needs an"));
  // The view's last row is the picture's 25th; the prompt's line scrolls it up.
  EXPECT_EQ(s.Screen().Text(22), "TBL loader 06/96 by Tallow/KVRN");
  EXPECT_EQ(s.Screen().CursorRow(), 23);
  EXPECT_EQ(s.Screen().CursorColumn(), 0);
  ExpectCookedModes(s.Modes());
}

TEST(TerminalHostPrograms, AppgenEndsOnCtrlCWithTheTerminalRestored) {
  const std::string appgen = Program("appgen");
  if (appgen.empty()) GTEST_SKIP() << "appgen is not built";
  TempDir dir;
  pty::Session s({appgen}, In(dir));
  ASSERT_TRUE(s.WaitForText("KAVREN APPLiCATiON GENERATOR v1.1", kTimeoutMs));
  s.Type("\x03");
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_TRUE(s.Screen().Contains("KAVREN APPLiCATiON GENERATOR v1.1"));
  ExpectCookedModes(s.Modes());
  ExpectTerminalHandedBack(s);
  EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
