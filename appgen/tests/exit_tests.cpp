// Leaving through item 4: the joke and credits, the VGA's font and palette back, status 0.
#include "appgen/tests/appgen_fixture.h"

namespace appgen_test {
namespace {

class ExitTest : public AppgenTest {
 protected:
  // A value that is neither success nor failure, so a test that never ran the program cannot pass
  // on it.
  int status = 99;
  void Leave() {
    // Up from the first item wraps round to the last.
    Extended(kUp);  // item 4
    Key(kEnter);
    status = Run();
  }
};

TEST_F(ExitTest, ScreenLayoutStatusAndRestoredVga) {
  // A palette of the card's own that the program must hand back.
  std::array<std::uint8_t, 768> own = paletteAtStart;
  // Each colour has three registers, red, green and blue, so these are the red and blue of colour
  // 7. They are loaded before the run, so the program finds them at its start.
  own[3 * 7] = 40;
  own[3 * 7 + 2] = 11;
  pc.LoadDac(own);
  Leave();
  EXPECT_EQ(status, 0);
  const std::string blank(80, ' ');
  const std::string expected[13] = {
      "",
      "What do you call a dog with no back legs and steel balls?" + std::string(23, ' '),
      " SPARKY!" + std::string(72, ' '),
      blank,
      blank,
      std::string(35, ' ') + "KAVREN APPLiCATiON GENERATOR v1.2" + std::string(12, ' '),
      // Four tabs to column 33, then spaces.
      std::string(34, ' ') + "(c) 1996 by Tallow / KAVREN" + std::string(19, ' '),
      std::string(38, ' ') + "cOded by Tallow" + std::string(27, ' '),
  };
  // The array is indexed by screen row: element 0 is unused, and the rows from 8 on are checked as
  // blank.
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(Row(r), expected[r]) << "row " << r;
  for (int r = 8; r <= 25; ++r) EXPECT_EQ(Row(r), blank) << "row " << r;
  // Cell n counts along the rows: 85 is column 6 of row 2.
  for (int n = 0; n < 2000; ++n) ASSERT_EQ(pc.AttrAt(n % 80 + 1, n / 80 + 1), 0x0F) << n;
  EXPECT_EQ(pc.CursorColumn(), 0);
  // The cursor counts from 0: five line feeds after the text on row 7 lead to row 12, which is 11
  // here.
  EXPECT_EQ(pc.CursorRow(), 11);
  EXPECT_EQ(pc.dac().Registers(), own);
  EXPECT_EQ(PlaneFont(), fontAtStart);
}

TEST_F(ExitTest, FadesOutThenInAndNothingElseWaits) {
  std::size_t atEnter = 0;
  int waits = 0;
  host.onKeyWanted = [&] {
    // Keys are given at the first wait only; a further wait would find none, and the status would
    // not be 0.
    if (waits++ == 0) {
      atEnter = host.delays.size();
      Extended(kUp);
      Key(kEnter);
    }
  };
  EXPECT_EQ(Run(), 0);
  std::vector<unsigned> expected(62, 5);
  expected.insert(expected.end(), 63, 5);
  expected.push_back(1);
  EXPECT_EQ(std::vector<unsigned>(host.delays.begin() + atEnter, host.delays.end()), expected);
}

TEST_F(ExitTest, RedirectedExitTextGoesToTheFileOnly) {
  host.stdoutIsScreen = false;
  Leave();
  EXPECT_EQ(status, 0);
  const std::string start = "What do you call a dog with no back legs and steel balls?\n SPARKY!\n\n\n" +
                            std::string(35, ' ') + "KAVREN APPLiCATiON GENERATOR v1.2\n\t\t\t\t  ";
  const std::size_t at = host.stdoutBytes.find("What do you");
  ASSERT_NE(at, std::string::npos);
  const std::string tail = host.stdoutBytes.substr(at);
  EXPECT_EQ(tail.substr(0, start.size()), start);
  const std::size_t credit = tail.find("\n\t\t\t\t      ", start.size());
  ASSERT_NE(credit, std::string::npos);
  EXPECT_EQ(tail.substr(tail.size() - 5), "\n\n\n\n\n");
  // The first line feed after the last credit's start is the first of the closing five, so that
  // credit is one unbroken line.
  EXPECT_EQ(tail.find('\n', credit + 1), tail.size() - 5);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << "row " << r;
}

}  // namespace
}  // namespace appgen_test
