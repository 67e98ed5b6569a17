// Start-up, menu, info page and exit of the real program on a terminal.
#include <sys/wait.h>

#include "tests/e2e_appgen/e2e.h"

namespace e2e {
namespace {

// One session runs through start-up, menu, info page and exit. Each key is followed by a wait for
// the screen it should produce, so every step starts from a known highlighted item.
TEST(AppgenSession, StartupMenuInfoAndExit) {
  TempDir dir;
  pty::Session s({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    for (int r = 0; r < t.Rows(); ++r)
      if (t.Text(r).find("ON!" + std::string(20, '.')) != std::string::npos) return true;
    return false;
  }, kTimeoutMs)) << "the loading line with its 20 dots";
  s.Type(kDown);  // typed during the start-up: the menu's first key
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(2, t); }, kTimeoutMs));

  s.Type(kUp);
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));
  // Column 28 of rows 21 and 22 holds a letter of items 1 and 2, so with item 1 highlighted the
  // first is white and the second dark grey.
  const pty::Cell white = s.Screen().At(27, 20), grey = s.Screen().At(27, 21);
  EXPECT_EQ(white.fg, (pty::Rgb{255, 255, 255}));
  EXPECT_EQ(grey.fg, (pty::Rgb{85, 85, 85}));
  // The highlight wraps: Up from item 1 lands on 4, and Down from there returns to 1.
  s.Type(kUp);
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(4, t); }, kTimeoutMs));
  s.Type(kDown);
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));

  // Keys without a meaning, then one that shows whether they were read.
  s.Type("HP" + kRight + kF1);
  s.Type(kEscape);
  // Escape is also the first byte of the arrow keys' sequences; the pause keeps it apart from the
  // Down that follows.
  s.Pump(300);
  // Item 2 is one step from item 1, so it also shows that none of the keys before moved the
  // highlight.
  s.Type(kDown);
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(2, t); }, kTimeoutMs));
  EXPECT_EQ(s.Screen().Bells(), 0);

  s.Type(kDown + kEnter);
  ASSERT_TRUE(s.WaitForText("[press any key tO cOntiue]", kTimeoutMs));
  EXPECT_FALSE(MenuShown(s.Screen()));
  s.Type("x");
  // The menu comes back on item 1, not on item 3 that was chosen.
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));

  s.Type(kUp + kEnter);
  ASSERT_TRUE(s.WaitForText("SPARKY!", kTimeoutMs));
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const pty::VirtualTerminal& t = s.Screen();
  EXPECT_EQ(t.Text(0), "What do you call a dog with no back legs and steel balls?");
  EXPECT_EQ(t.Text(1), " SPARKY!");
  EXPECT_EQ(t.Text(2), "");
  EXPECT_EQ(t.Text(3), "");
  EXPECT_EQ(t.Text(4), std::string(35, ' ') + "KAVREN APPLiCATiON GENERATOR v1.2");
  EXPECT_EQ(t.Text(5), std::string(34, ' ') + "(c) 1996 by Tallow / KAVREN");
  EXPECT_EQ(t.Text(6), std::string(38, ' ') + "cOded by Tallow");
  EXPECT_EQ(t.CursorColumn(), 0);
  // The last text stands on row 6 and five line feeds follow it: 6 + 5 = 11.
  EXPECT_EQ(t.CursorRow(), 11);
}

TEST(AppgenSession, RedirectedStdoutHoldsTheTextsAndTheScreenNever) {
  TempDir dir;
  pty::Session::Options o = In(dir);
  o.stdoutFile = (dir.path / "out.txt").string();
  pty::Session s({APPGEN_BINARY}, o);
  bool loadingShown = false;
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    // Gathered over every look at the screen, since the menu could have replaced a loading text by
    // the last one.
    loadingShown |= t.Contains("LOADiNG") || t.Contains("GENERATOR v1.1");
    return MenuShown(t);
  }, kTimeoutMs));
  s.Type(kUp + kEnter);
  bool exitShown = false;
  const int status = s.WaitExit(kTimeoutMs);
  exitShown = s.Screen().Contains("SPARKY") || s.Screen().Contains("dog with no back legs");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(loadingShown);
  EXPECT_FALSE(exitShown);
  // The loading line ends without a line feed, so the exit text follows its dots directly. The
  // exact match also rules out any menu drawing in the file.
  EXPECT_EQ(dir.Read("out.txt"),
            "\n\tKAVREN APPLiCATiON GENERATOR v1.1\n\n\t\tLOADiNG KEEP YOUR PAiNTS ON!...................."
            "What do you call a dog with no back legs and steel balls?\n SPARKY!\n\n\n"
            "                                   KAVREN APPLiCATiON GENERATOR v1.2\n"
            "\t\t\t\t  (c) 1996 by Tallow / KAVREN\n"
            "\t\t\t\t      cOded by Tallow\n\n\n\n\n");
}

}  // namespace
}  // namespace e2e
