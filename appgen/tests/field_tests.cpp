// One form field: its marks, its line input, its limits.
#include "appgen/field.h"
#include "appgen/tests/appgen_fixture.h"
#include "dos/console.h"

namespace appgen_test {
namespace {

// Runs ReadField on an emulated machine and compares the screen cells, the cursor and
// appgen::fieldAnswer with what a form's user should get. Keys are either queued before the run or
// pushed from onKeyWanted, which also looks at the screen while the field is waiting. The answer
// is copied out inside the running program, and the final screen is read after it ends. CharAt and
// AttrAt count columns and rows from 1, the cursor calls from 0.
struct Place {
  int width, column, row;
};

// A field of width w at column c has its marks at c - 1 and c + w - 1, leaving w - 1 cells for
// typing. Width 4 at column 14 has marks at 13 and 17 and cells 14 to 16.
TEST_F(AppgenTest, FieldMarksStandAroundTheFieldAndGoAfterwards) {
  const Place places[] = {{31, 10, 6}, {3, 10, 8}, {4, 14, 14}, {5, 18, 16}, {34, 45, 16}};
  for (const Place& p : places) {
    SCOPED_TRACE(testing::Message() << p.width << " at " << p.column << "," << p.row);
    machine::Machine fresh;
    headless::HeadlessHost h{fresh};
    bool checked = false;
    h.onKeyWanted = [&] {
      if (checked) return;
      checked = true;
      EXPECT_EQ(fresh.CharAt(p.column - 1, p.row), '[');
      EXPECT_EQ(fresh.AttrAt(p.column - 1, p.row), 0x07);
      EXPECT_EQ(fresh.CharAt(p.column + p.width - 1, p.row), ']');
      EXPECT_EQ(fresh.AttrAt(p.column + p.width - 1, p.row), 0x07);
      EXPECT_EQ(fresh.CursorColumn(), p.column - 1);
      EXPECT_EQ(fresh.CursorRow(), p.row - 1);
      fresh.keyboard().Push({'a', 'b', kEnter});
    };
    std::string answer;
    dos::RunProgram(fresh, h, [&] {
      dos::textbackground(0);
      dos::textcolor(15);  // the marks set their own colour
      appgen::ReadField(p.width, p.column, p.row);
      answer = appgen::fieldAnswer;
    });
    // Without this, a run that never waited for a key would skip the checks inside the callback
    // unnoticed.
    EXPECT_TRUE(checked);
    EXPECT_EQ(answer, "ab");
    EXPECT_EQ(fresh.CharAt(p.column - 1, p.row), ' ');
    EXPECT_EQ(fresh.CharAt(p.column + p.width - 1, p.row), ' ');
    EXPECT_EQ(fresh.AttrAt(p.column + p.width - 1, p.row), 0x07);
    EXPECT_EQ(fresh.CharAt(p.column, p.row), 'a');
    EXPECT_EQ(fresh.AttrAt(p.column, p.row), 0x07);
  }
}

struct Editing {
  const char* what;
  int width;
  std::vector<std::uint8_t> keys;  // Enter follows
  std::string answer;
  // A shorter string checks just the leading cells: width 31 has 30 cells, but "......" covers
  // six.
  std::string cells;  // the field's width - 1 cells afterwards, from a row of dots
};

TEST_F(AppgenTest, FieldEditingAndLimits) {
  const Editing cases[] = {
      {"empty", 31, {}, "", "......"},
      {"fourth key of a width 4 dropped", 4, {'1', '2', '3', '4'}, "123", "123"},
      {"backspace on empty does nothing", 5, {8, 8, 'x'}, "x", "x..."},
      {"backspace leaves a blank", 5, {'a', 'b', 8}, "a", "a .."},
      {"left erases like backspace", 5, {'a', 'b', 0, kLeft, 'c'}, "ac", "ac.."},
      {"other extended keys ignored", 5, {0, kRight, 0, kUp, 0, kDown, 0, kF1, 'z'}, "z", "z..."},
      {"control codes stored", 31, {'\t', 27, 10, 'q'}, "\t\x1b\nq", "\t\x1b...."},
      {"code 130 stored", 31, {130}, "\x82", "\x82....."},
      {"percent signs as typed", 31, {'%', 's', '%', 'n'}, "%s%n", "%s%n.."},
  };
  for (const Editing& e : cases) {
    SCOPED_TRACE(e.what);
    machine::Machine fresh;
    headless::HeadlessHost h{fresh};
    for (std::uint8_t k : e.keys) fresh.keyboard().Push(k);
    fresh.keyboard().Push(kEnter);
    std::string answer;
    dos::RunProgram(fresh, h, [&] {
      dos::gotoxy(10, 6);
      // The dots tell an erased cell from an untouched one: a, b, Backspace must leave "a ..",
      // with a blank where b stood.
      dos::cprintf("%s", std::string(e.width - 1, '.').c_str());
      appgen::ReadField(e.width, 10, 6);
      answer = appgen::fieldAnswer;
    });
    EXPECT_EQ(answer, e.answer);
    std::string cells;
    const int shown = std::min<int>(e.width - 1, static_cast<int>(e.cells.size()));
    for (int c = 10; c < 10 + shown; ++c) cells += static_cast<char>(fresh.CharAt(c, 6));
    EXPECT_EQ(cells, e.cells.substr(0, shown));
  }
}

TEST_F(AppgenTest, FullFieldKeepsTheCursorOnTheClosingMark) {
  int column = 0;
  int waits = 0;
  host.onKeyWanted = [&] {
    if (waits++ == 0) {
      Type("1234");
    } else {
      // Three digits fill cells 10 to 12 and the fourth is dropped, so the cursor rests on column
      // 13, which is 10 + 4 - 1.
      column = pc.CursorColumn() + 1;
      EXPECT_EQ(pc.CharAt(13, 14), ']');
      Key(kEnter);
    }
  };
  Exec([] { appgen::ReadField(4, 10, 14); });
  EXPECT_EQ(column, 13);
}

// The telephone fields: the first field's closing mark is the next one's opening mark.
TEST_F(AppgenTest, AdjacentFieldsShareAMarkCell) {
  std::string during;
  int waits = 0;
  host.onKeyWanted = [&] {
    if (waits++ == 0) {
      Type("555\r");
    } else if (waits == 2) {
      // Columns 9 to 18 while the second field waits: column 13 has turned from the first field's
      // ']' into the second's '['.
      during = Row(14, 9, 18);
      Type("123\r");
    }
  };
  std::string first, second;
  Exec([&] {
    appgen::ReadField(4, 10, 14);
    // Copied before the next ReadField, which leaves its own answer in the same variable.
    first = appgen::fieldAnswer;
    appgen::ReadField(4, 14, 14);
    second = appgen::fieldAnswer;
  });
  EXPECT_EQ(during, " 555[   ] ");
  EXPECT_EQ(Row(14, 9, 18), " 555 123  ");
  EXPECT_EQ(first, "555");
  EXPECT_EQ(second, "123");
}

}  // namespace
}  // namespace appgen_test
