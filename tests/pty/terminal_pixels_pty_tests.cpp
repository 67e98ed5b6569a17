// The terminal host drawing pixels (KAVREN_GRAPHICS set), seen from a
// pseudo-terminal: every way out takes the pictures away (kitty's image
// deleted, the sixel mode reset and the screen erased) and leaves the text
// picture of the same moment, the terminal's cursor shown; Ctrl+Z does the
// same and fg sends the picture whole again; a terminal made smaller gets
// the picture scaled to its cells, or the size notice where their pixels
// are unknown.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/pty/pty_harness.h"
#include "tests/pty/shell.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kTimeoutMs = 20000;
using testsupport::TempDir;

struct Drawing {
  const char* setting;
  std::string whole;  // how a whole picture starts
  std::string gone;   // what takes the pictures away
};

void PrintTo(const Drawing& d, std::ostream* os) { *os << d.setting; }

const Drawing kKitty{"kitty", "\x1b_Ga=T,", "\x1b_Ga=d,d=I,q=2,i=1603\x1b\\"};
const Drawing kSixel{"sixel", "\x1bP0;0;0q", "\x1b[?80l\x1b[H\x1b[2J"};

pty::Session::Options In(const TempDir& dir) {
  pty::Session::Options o;
  o.workingDirectory = dir.path;
  o.cellWidth = 10;
  o.cellHeight = 20;
  return o;
}

// The bytes from the last time the pictures were taken away, in a terminal
// of their own: what the user is left with.
void LeftBehind(const std::string& output, const Drawing& d, pty::VirtualTerminal& t) {
  const std::size_t at = output.rfind(d.gone);
  EXPECT_NE(at, std::string::npos) << "the pictures were never taken away";
  if (at != std::string::npos) t.Feed(output.substr(at + d.gone.size()));
}

bool FileHolds(const TempDir& dir, const std::string& bytes) { return dir.Read("demo.txt") == bytes; }
// The demo opens its file just before it asks for a name.
bool AtNamePrompt(const TempDir& dir) { return std::filesystem::exists(dir.path / "demo.txt"); }

class PixelHost : public testing::TestWithParam<Drawing> {
 protected:
  void SetUp() override { ::setenv("KAVREN_GRAPHICS", GetParam().setting, 1); }
  void TearDown() override { ::unsetenv("KAVREN_GRAPHICS"); }

  // fg under the shell: the whole picture again and keys read; `typed` and
  // Enter end the name, so the file holds `name`; then the program and the
  // shell end.
  void ForegroundThenEnd(pty::Session& s, const TempDir& dir, const std::string& typed, const std::string& name) {
    const std::size_t beforeFg = s.Output().size();
    s.Type("fg\r");
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
      return s.Output().find(GetParam().whole, beforeFg) != std::string::npos;
    }, kTimeoutMs)) << "no whole picture after fg";
    s.Type(typed + "\r");
    const std::string file = "header\r\nname: " + name + "\r\n";
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return FileHolds(dir, file); }, kTimeoutMs));
    s.Type("q");
    ASSERT_TRUE(s.WaitFor(pty::ShowsShellPrompt, kTimeoutMs)) << "the shell's prompt after the program";
    s.Type("exit\r");
    EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
  }
};

TEST_P(PixelHost, EveryWayOutLeavesTheTextPicture) {
  const struct {
    const char* name;
    int signal;  // 0: the program's own end
  } ways[] = {{"end", 0}, {"Ctrl+C", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    TempDir dir;
    pty::Session s({DEMO_PROGRAM}, In(dir));
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return AtNamePrompt(dir); }, kTimeoutMs));
    s.Type("ab\r");
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return FileHolds(dir, "header\r\nname: ab\r\n"); },
                          kTimeoutMs));
    s.Pump(200);
    EXPECT_NE(s.Output().find(GetParam().whole), std::string::npos) << "no picture was sent";
    if (way.signal == SIGINT) s.Type("\x03");
    else if (way.signal != 0) s.Signal(way.signal);
    else s.Type("q");
    const int status = s.WaitExit(kTimeoutMs);
    if (way.signal != 0) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), way.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 3);
    }
    pty::VirtualTerminal left;
    LeftBehind(s.Output(), GetParam(), left);
    // Cut short by a signal, the shell's prompt goes on the line below the
    // picture, which scrolls the 25 rows up by one.
    const int up = way.signal != 0 ? 1 : 0;
    if (!up) { EXPECT_EQ(left.Text(0), "KAVREN DEMO"); }
    EXPECT_EQ(left.Text(1 - up), "blue on red");
    EXPECT_EQ(left.Text(4 - up), "name: ab");
    EXPECT_EQ(left.Text(5 - up).substr(0, 5), "keys:");
    EXPECT_TRUE(left.CursorVisible());
    EXPECT_EQ(s.Output().rfind(GetParam().whole), s.Output().rfind(GetParam().whole, s.Output().rfind(GetParam().gone)))
        << "no picture after the last one was taken away";
  }
}

TEST_P(PixelHost, CtrlZLeavesTextAndFgSendsThePictureWhole) {
  TempDir dir;
  pty::Session s(pty::InteractiveShell(), In(dir));
  ASSERT_TRUE(pty::SetShellPrompt(s, kTimeoutMs));
  s.Type(std::string(DEMO_PROGRAM) + "\r");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return AtNamePrompt(dir); }, kTimeoutMs));
  s.Type("ab");
  s.Pump(300);
  const std::size_t beforeStop = s.Output().size();
  s.Type("\x1a");
  ASSERT_TRUE(s.WaitForText("Stopped", kTimeoutMs));
  const std::string stopped = s.Output().substr(beforeStop);
  pty::VirtualTerminal left;
  LeftBehind(stopped, GetParam(), left);
  // The shell's lines go below the picture, which scrolls up for them.
  int name = -1;
  for (int row = 0; row < left.Rows(); ++row)
    if (left.Text(row) == "name: ab") name = row;
  ASSERT_GE(name, 0) << left.Text(0);
  // Row 21 of the picture, 16 below the name, begins with codes 0 and 1.
  EXPECT_EQ(left.Text(name + 16).substr(0, 4), " \u263A") << "the picture's rows as they were, in order";
  EXPECT_TRUE(left.Contains("Stopped"));

  ForegroundThenEnd(s, dir, "c", "abc");
}

// Continued in the background with bg, the program draws nothing, not even
// its cursor's blink, until fg gives it the terminal again.
TEST_P(PixelHost, InTheBackgroundNothingIsDrawn) {
  TempDir dir;
  pty::Session s(pty::InteractiveShell(), In(dir));
  ASSERT_TRUE(pty::SetShellPrompt(s, kTimeoutMs));
  s.Type(std::string(DEMO_PROGRAM) + "\r");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return AtNamePrompt(dir); }, kTimeoutMs));
  s.Pump(300);
  s.Type("\x1a");
  ASSERT_TRUE(s.WaitForText("Stopped", kTimeoutMs));
  s.Type("bg\r");
  ASSERT_TRUE(s.WaitForText("&", kTimeoutMs));
  s.Pump(200);
  const std::size_t inBackground = s.Output().size();
  s.Pump(800);  // seven turns of the cursor's blink
  const std::string drawn = s.Output().substr(inBackground);
  EXPECT_EQ(drawn.find("\x1b_G"), std::string::npos) << "kitty pictures from the background";
  EXPECT_EQ(drawn.find("\x1bP"), std::string::npos) << "sixels from the background";
  ForegroundThenEnd(s, dir, "x", "x");
}

// Fewer cells than 80x25 whose pixels the terminal told take the picture
// scaled whole to fit (4:3: 60x20 cells of 10x20 hold 533x400, on the 54x20
// cells around it; sixels keep off the last row: 506x380 on 51x19); where
// the cell's size is unknown the notice shows instead. 80x25 again brings
// the picture over the card's cells.
TEST_P(PixelHost, FewerCellsTakeThePictureScaledOrTheNotice) {
  const bool kitty = std::string(GetParam().setting) == "kitty";
  for (const bool cellsTold : {true, false}) {
    SCOPED_TRACE(cellsTold ? "cell size told" : "cell size unknown");
    TempDir dir;
    pty::Session::Options o = In(dir);
    if (!cellsTold) o.cellWidth = o.cellHeight = 0;
    pty::Session s({DEMO_PROGRAM}, o);
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return AtNamePrompt(dir); }, kTimeoutMs));
    const std::size_t beforeShrink = s.Output().size();
    s.Resize(60, 20);
    if (cellsTold) {
      const std::string fitted = kitty ? "s=540,v=400,c=54,r=20" : "\"1;1;510;380";
      ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
        return s.Output().find(fitted, beforeShrink) != std::string::npos;
      }, kTimeoutMs)) << "no picture scaled to 60x20 cells";
      EXPECT_EQ(s.Output().find("needs an 80", beforeShrink), std::string::npos);
    } else {
      ASSERT_TRUE(s.WaitForText("needs an 80x25 terminal", kTimeoutMs));
      const std::string shrunk = s.Output().substr(beforeShrink);
      EXPECT_NE(shrunk.find(GetParam().gone), std::string::npos) << "pictures left under the notice";
      EXPECT_LT(shrunk.find(GetParam().gone), shrunk.find("needs an 80x25"));
    }
    const std::size_t beforeGrow = s.Output().size();
    s.Resize(80, 25);
    const std::string whole = cellsTold ? (kitty ? "s=800,v=500,c=80,r=25" : "\"1;1;800;500") : GetParam().whole;
    EXPECT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
      return s.Output().find(whole, beforeGrow) != std::string::npos;
    }, kTimeoutMs)) << "no whole picture over 80x25 cells";
    s.Type("x\rq");
    s.WaitExit(kTimeoutMs);
  }
}

// Started at 80x24 with its cells told (10x20): the picture scaled whole to
// 640x480 (sixels 613x460 above the last row), and at the end the text left
// is the 24 rows that hold the cursor, drawn for 24 rows: nothing scrolled.
TEST_P(PixelHost, AtEightyByTwentyFourScaledAndItsRowsLeft) {
  TempDir dir;
  pty::Session::Options o = In(dir);
  o.rows = 24;
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return AtNamePrompt(dir); }, kTimeoutMs));
  const bool kitty = std::string(GetParam().setting) == "kitty";
  EXPECT_NE(s.Output().find(kitty ? "s=640,v=480,c=64,r=24" : "\"1;1;620;460"), std::string::npos)
      << "no picture scaled to 80x24";
  EXPECT_EQ(s.Output().find("needs an 80"), std::string::npos);
  s.Type("ab\r");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return FileHolds(dir, "header\r\nname: ab\r\n"); },
                        kTimeoutMs));
  s.Type("q");
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  pty::VirtualTerminal left(80, 24);
  LeftBehind(s.Output(), GetParam(), left);
  EXPECT_EQ(left.Text(0), "KAVREN DEMO");
  EXPECT_EQ(left.Text(1), "blue on red");
  EXPECT_EQ(left.Text(4), "name: ab");
  EXPECT_TRUE(left.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Drawings, PixelHost, testing::Values(kKitty, kSixel),
                         [](const auto& info) { return std::string(info.param.setting); });

}  // namespace

namespace {

// A value the host does not know: told once, after the run on the terminal
// (where the first picture would have wiped it), and the terminal asked as
// with auto; libvterm shows no pictures, so the text picture it is.
TEST(PixelSetting, UnknownValueToldOnceAndTreatedAsAuto) {
  ::setenv("KAVREN_GRAPHICS", "pixels", 1);
  TempDir dir;
  pty::Session s({DEMO_PROGRAM}, In(dir));
  ::unsetenv("KAVREN_GRAPHICS");
  ASSERT_TRUE(s.WaitForText("name:", kTimeoutMs));
  EXPECT_EQ(s.Screen().Text(0), "KAVREN DEMO");
  s.Type("x\rq");
  s.WaitExit(kTimeoutMs);
  const std::string told = "KAVREN_GRAPHICS=pixels is not one of auto, kitty, sixel, text; using auto";
  EXPECT_TRUE(s.Screen().Contains(told));
  const std::string& out = s.Output();
  EXPECT_EQ(out.find(told), out.rfind(told)) << "told more than once";
}

}  // namespace

namespace {

// A terminal that answers only after the host has stopped waiting: the text
// picture, and the answer, cut in two reads, never reaches the program as keys.
TEST(PixelSetting, ALateAnswerIsNeverTyped) {
  ::unsetenv("KAVREN_GRAPHICS");
  TempDir dir;
  pty::Session::Options o = In(dir);
  o.answers = false;
  pty::Session s({DEMO_PROGRAM}, o);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    return t.Text(4) == "name:" && std::filesystem::exists(dir.path / "demo.txt");
  }, kTimeoutMs)) << s.Screen().Text(4);
  s.Type("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[4;500;");
  s.Pump(50);
  s.Type("800t\x1b[?62;4c");
  s.Type("ab\r");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return FileHolds(dir, "header\r\nname: ab\r\n"); },
                        kTimeoutMs))
      << dir.Read("demo.txt");
  s.Type("q");
  s.WaitExit(kTimeoutMs);
  EXPECT_EQ(s.Output().find("\x1b_Ga=T"), std::string::npos) << "pictures after a late answer";
  EXPECT_EQ(s.Screen().Text(0), "KAVREN DEMO");
}

}  // namespace
