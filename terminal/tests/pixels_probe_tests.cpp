/*
 * Plays scripted terminal replies into the start-up probe and checks what comes out on two sides:
 * the drawing mode and traits chosen from the answers, and the bytes handed on to the program as
 * keys. Replies go through Probe::Feed while the round is open and through its ReplySorter once it
 * has closed, so a late reply is still kept out of the keys. Time is passed in as plain numbers,
 * so no test waits. The later tests cover the questions sent, sequences cut by a flush, the
 * graphics setting and multiplexer detection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/pixels/graphics_setting.h"
#include "terminal/pixels/probe.h"
#include "tests/support/case_name.h"

namespace {

using terminal::Drawing;
using terminal::GraphicsSetting;

// One read from the terminal. A row lists its chunks in rising time, because the test never
// reopens a round it has seen closed.
struct Chunk {
  std::uint64_t ms;  // after the questions went out
  std::string bytes;
};

// One row of the answer table. The cell size is compared only when a pixel mode is expected, so
// the zeros in kText rows are not checked.
struct AnswerCase {
  const char* name;
  std::vector<Chunk> input;
  Drawing drawing;
  int cellWidth, cellHeight;
  std::string keys;  // what the program is given, late bytes included
  // The size report's figures come last with defaults, so a row names them only when the cell has
  // to be worked out from them.
  int columns = 80, rows = 25, xPixels = 0, yPixels = 0;
};

// The reply counts only with image number 31; a row below sends OK for number 7 and expects text.
const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
// Height comes before width in this report: 18;9 must be read as a cell 9 wide and 18 high.
const std::string kCell9x18 = "\x1b[6;18;9t";
const std::string kAttrs = "\x1b[?62;c";
// The 4 in this list is what announces sixel; kAttrs has none. Either reply ends the round.
const std::string kAttrsSixel = "\x1b[?63;1;2;4;6;9;15;16;22;28c";

constexpr int kLate = terminal::kProbeTimeoutMs;  // the round's time is up

// Where no cell report comes, the size is divided out. A text area of 400 by 720 (height first)
// over 25 rows and 80 columns gives 16 and 9. The bordered window gives 484 / 80 = 6 and 316 / 24
// = 13, the remainders dropped. With neither source, sixel falls back to text. A kitty OK in time
// is not enough either: if the attributes come late, the choice is text.
const AnswerCase kAnswers[] = {
    {"kitty OK with cell size", {{3, kKittyOk + kCell9x18 + "\x1b[4;450;720t" + kAttrs}}, Drawing::kKitty, 9, 18, ""},
    {"kitty error, sixel in the attributes",
     {{4, "\x1b_Gi=31;ENOTSUPPORTED:graphics not supported\x1b\\" + std::string("\x1b[6;20;10t") + kAttrsSixel}},
     Drawing::kSixel, 10, 20, ""},
    {"OK for another image is no answer", {{4, "\x1b_Gi=7;OK\x1b\\" + kCell9x18 + kAttrs}}, Drawing::kText, 0, 0, ""},
    {"no graphics at all", {{2, kAttrs}}, Drawing::kText, 0, 0, ""},
    {"silent terminal", {}, Drawing::kText, 0, 0, ""},
    {"every answer late", {{kLate + 50, kKittyOk + kCell9x18 + kAttrs}}, Drawing::kText, 0, 0, ""},
    {"attributes late, kitty in time", {{10, kKittyOk + kCell9x18}, {kLate + 40, kAttrs}}, Drawing::kText, 0, 0, ""},
    {"late reply cut in pieces", {{kLate + 20, "\x1b_Gi=3"}, {kLate + 30, "1;OK\x1b"}, {kLate + 31, "\\\x1b[?6"}, {kLate + 40, "2;c"}},
     Drawing::kText, 0, 0, ""},
    {"answers one byte a read",
     {{1, "\x1b"}, {2, "_"}, {3, "Gi=31;"}, {4, "OK\x1b"}, {5, "\\\x1b["}, {6, "6;16;9"}, {7, "t\x1b[?6"}, {8, "2c"}},
     Drawing::kKitty, 9, 16, ""},
    {"garbage replies", {{5, "\x1b_Gzz\x1b\\\x1b[?;;c\x1b[6;;0t\x1b[0n\x1b]11;rgb:0000/0000/0000\x1b\\\x1b[>1;4;0c\x1bP1$r\x1b\\"}},
     Drawing::kText, 0, 0, ""},
    {"sixel without any cell size", {{5, kAttrsSixel}}, Drawing::kText, 0, 0, ""},
    {"sixel, cell from the text area", {{5, "\x1b[4;400;720t" + kAttrsSixel}}, Drawing::kSixel, 9, 16, ""},
    {"sixel, cell from the size report with a border", {{5, kAttrsSixel}}, Drawing::kSixel, 6, 13, "", 80, 24, 484, 316},
    {"keys typed around the answers", {{1, "a"}, {2, kKittyOk + "\x1b[A" + kCell9x18 + kAttrs + "\r"}, {200, "q"}},
     Drawing::kKitty, 9, 18, "a\x1b[A\rq"},
    {"Linux console F1 is a key", {{1, "\x1b[[A" + kAttrs}}, Drawing::kText, 0, 0, "\x1b[[A"},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of AnswerCase.
// A failure then prints the row's name instead of raw escape bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerTable : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTable, ModeAndProgramInput) {
  const AnswerCase& c = GetParam();
  // The clock starts at 1000 rather than 0, so each chunk's time is added to it before it reaches
  // the probe.
  terminal::Probe probe(1000);
  std::string keys;
  bool closed = false;
  for (const Chunk& chunk : c.input) {
    // The host's loop closes the round as soon as its time is up.
    if (!closed && probe.Closed(1000 + chunk.ms)) closed = true;
    // After closing, bytes go straight to the sorter. It must still swallow late replies and pass
    // keys on, while the drawing choice stays what it was at the close. In the row with keys
    // around the answers, the attributes close the round at 2 ms, so the q at 200 takes this path.
    if (closed) {
      probe.Sorter().Feed(chunk.bytes, keys);
    } else {
      probe.Feed(chunk.bytes, 1000 + chunk.ms, keys);
    }
  }
  // Holds for every row, answered or silent, since the time is up at this moment at the latest.
  ASSERT_TRUE(probe.Closed(1000 + terminal::kProbeTimeoutMs));
  // Gives out whatever the sorter still holds of an unfinished sequence; without it such bytes
  // would be missing from the comparison of keys.
  probe.Sorter().Flush(keys);
  const terminal::DrawingChoice d = terminal::ChooseDrawing(GraphicsSetting::kAuto, false, probe.Answers(), c.columns,
                                                            c.rows, c.xPixels, c.yPixels);
  EXPECT_EQ(d.drawing, c.drawing);
  if (c.drawing != Drawing::kText) {
    EXPECT_EQ(d.cellWidth, c.cellWidth);
    EXPECT_EQ(d.cellHeight, c.cellHeight);
  }
  EXPECT_EQ(keys, c.keys);
}

// The last argument makes the test names. gtest wants them unique within the suite and free of
// spaces and punctuation, which the rows' own names contain.
INSTANTIATE_TEST_SUITE_P(Probe, AnswerTable, testing::ValuesIn(kAnswers), testsupport::CaseName{});

// The start-up round against what terminals answer (as Debian 12's packages
// answered it here; foot's from its documentation): what each gets, and when
// the round closes. terminfo's rep is taken as claimed (TERM=xterm-256color).
struct TerminalCase {
  const char* name;
  std::string replies;  // all in one read, 3 ms after the questions; empty: silence
  Drawing drawing;
  bool kittyFrames, repeat, cursorColour;
  // Counted from zero, while the terminal's report counts from one and puts the row first: 5;7R
  // becomes column 6, row 4. Without a report both are -1.
  int cursorColumn, cursorRow;
  int xPixels = 0, yPixels = 0;  // the size report's
  bool underlineCursor = false;
};

// The traits are independent of the drawing mode: Konsole draws with kitty graphics but gets no
// kittyFrames. mlterm sends no version string and still gets cursorColour. NewTerm sends the same
// secondary attributes as xterm 379 under another name and gets none of the extras, so those
// numbers must not outweigh an unknown name. Rows that set underlineCursor spell out the two zero
// pixel sizes because the fields are filled by position.
const TerminalCase kTerminals[] = {
    {"kitty 0.26",
     "\x1b[3;1R\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[4;450;720t\x1b[?62;c",
     Drawing::kKitty, true, true, true, 0, 2},
    {"Konsole 22.12",
     "\x1b[1;1R\x1bP>|Konsole 22.12.3\x1b\\\x1b[>1;115;0c\x1b_Gi=31;OK\x1b\\\x1b[6;17;8t\x1b[4;476;880t\x1b[?62;1;4c",
     Drawing::kKitty, false, false, false, 0, 0},
    {"mlterm 3.9", "\x1b[5;7R\x1b[>24;279;0c\x1b[6;19;10t\x1b[4;456;800t\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
     Drawing::kSixel, false, false, true, 6, 4},
    {"foot 1.13", "\x1b[1;1R\x1bP>|foot(1.13.1)\x1b\\\x1b[>1;11301;0c\x1b[6;20;10t\x1b[?62;4;22c", Drawing::kSixel,
     false, true, true, 0, 0},
    {"xterm 379", "\x1b[2;1R\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     Drawing::kText, false, true, true, 0, 1},
    {"xterm 379 as a VT340", "\x1b[2;1R\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?63;1;2;4;6;9;15;16;22;28c",
     Drawing::kSixel, false, true, true, 0, 1, 720, 416},
    {"VTE 0.70 (xfce4-terminal)", "\x1b[1;1R\x1b[>65;7006;1c\x1b[4;456;800t\x1b[?65;1;9c", Drawing::kText, false, false,
     true, 0, 0},
    {"mosh 1.4: no version, a VT220's attributes", "\x1b[9;1R\x1b[>1;10;0c\x1b[?62c", Drawing::kText, false, false,
     false, 0, 8},
    {"libvterm", "\x1b[1;1R\x1b[>0;100;0c\x1b[?1;2c", Drawing::kText, false, true, false, 0, 0},
    {"rxvt-unicode 9.30", "\x1b[1;1R\x1b[>85;95;0c\x1b[?1;2c", Drawing::kText, false, false, false, 0, 0, 0, 0, true},
    {"zutty 0.14", "\x1b[1;1R\x1b[>64;0;0c\x1b[?64;1;9;15;21;22c", Drawing::kText, false, false, false, 0, 0, 0, 0,
     true},
    {"a version not in the table", "\x1b[1;1R\x1bP>|NewTerm(1.0)\x1b\\\x1b[>41;379;0c\x1b[?62c", Drawing::kText, false,
     false, false, 0, 0},
    {"SyncTERM (CTerm 1.316): its attributes close the round", "\x1b[4;1R\x1b[=67;84;101;114;109;1;316c",
     Drawing::kText, false, false, false, 0, 3},
    {"nothing at all", "", Drawing::kText, false, false, false, -1, -1},
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalTable : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalTable, ChoicesMadeAndTheTimeTheRoundTakes) {
  const TerminalCase& c = GetParam();
  terminal::Probe probe(1000);
  std::string keys;
  if (!c.replies.empty()) probe.Feed(c.replies, 1003, keys);
  // An answered round closes with the primary attributes; silence costs the
  // round's one wait, and not a moment less.
  if (c.replies.empty()) {
    EXPECT_FALSE(probe.Closed(1000 + terminal::kProbeTimeoutMs - 1));
    EXPECT_TRUE(probe.Closed(1000 + terminal::kProbeTimeoutMs));
  } else {
    // Asked at the very time of the read: the attributes alone must close the round, well before
    // the deadline.
    EXPECT_TRUE(probe.Closed(1003));
  }
  EXPECT_EQ(keys, "") << "a reply taken as keys";
  // The first true says that terminfo claims rep; the final check repeats the call with false
  // there. With 26 rows, the VT340 row's 720 by 416 pixels make a cell of 9 by 16.
  const terminal::StartChoice choice = terminal::ChooseAtStart(GraphicsSetting::kAuto, false, probe.Answers(), true,
                                                               80, 26, c.xPixels, c.yPixels);
  EXPECT_EQ(choice.drawing.drawing, c.drawing);
  EXPECT_EQ(choice.traits.kittyFrames, c.kittyFrames);
  EXPECT_EQ(choice.repeat, c.repeat);
  EXPECT_EQ(choice.traits.cursorColour, c.cursorColour);
  EXPECT_EQ(choice.traits.underlineCursor, c.underlineCursor);
  EXPECT_EQ(probe.Answers().cursorColumn, c.cursorColumn);
  EXPECT_EQ(probe.Answers().cursorRow, c.cursorRow);
  // Without rep in terminfo no terminal gets REP.
  EXPECT_FALSE(terminal::ChooseAtStart(GraphicsSetting::kAuto, false, probe.Answers(), false, 80, 26, 0, 0).repeat);
}

INSTANTIATE_TEST_SUITE_P(Probe, TerminalTable, testing::ValuesIn(kTerminals), testsupport::CaseName{});

// Where the cursor is comes back as CSI row ; column R, which is also how
// some keys read (Shift+F3 as CSI 1 ; 2 R): only the first report after the
// question is an answer.
TEST(Probe, OnlyTheAwaitedCursorReportIsNoKey) {
  terminal::Probe probe(0);
  std::string keys;
  // Two reports of the same shape in one read: the first answers the question and becomes row 11,
  // column 39 from zero, the second goes through as a key. The attributes vanish from the keys.
  probe.Feed("\x1b[12;40R\x1b[1;2R\x1b[?62c", 5, keys);
  EXPECT_EQ(probe.Answers().cursorRow, 11);
  EXPECT_EQ(probe.Answers().cursorColumn, 39);
  EXPECT_EQ(keys, "\x1b[1;2R");
  // Late, after a silent round: still the answer when it comes, and no key.
  terminal::Probe silent(0);
  ASSERT_TRUE(silent.Closed(terminal::kProbeTimeoutMs));
  keys.clear();
  // The sorter still awaits the cursor report after the round has closed, so it drops this one and
  // passes on just the x.
  silent.Sorter().Feed("\x1b[3;1Rx", keys);
  EXPECT_EQ(keys, "x");
}

TEST(Probe, QuestionsEndWithThePrimaryAttributes) {
  for (const bool pixels : {false, true}) {
    const std::string q = terminal::ProbeQueries(pixels);
    // The reply to this question closes the round, so it has to be asked last; anything asked
    // after it could be answered too late to count. Equal results from rfind and find prove it
    // occurs once, in the final three bytes.
    EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3);
    EXPECT_EQ(q.find("\x1b[c"), q.size() - 3) << "asked once";
    EXPECT_NE(q.find("\x1b[6n"), std::string::npos);
    EXPECT_NE(q.find("\x1b[>q"), std::string::npos);
    EXPECT_NE(q.find("\x1b[>c"), std::string::npos);
    // Compares two truth values: the graphics question must be present with pixels and absent
    // without.
    EXPECT_EQ(q.find("\x1b_G") != std::string::npos, pixels);
  }
}

TEST(Probe, ClosesAtTheDeadlineAndNotBefore) {
  // A start other than zero shows that the deadline is counted from the start: still open one
  // millisecond before it, closed exactly on it.
  terminal::Probe probe(500);
  EXPECT_FALSE(probe.Closed(500 + terminal::kProbeTimeoutMs - 1));
  EXPECT_TRUE(probe.Closed(500 + terminal::kProbeTimeoutMs));
}

// Input that stops in the middle of a sequence, then (after the host's wait
// for the rest, a Flush) goes on: keys stay keys, no piece of a CSI reply is
// one. A string is an answer only when it comes whole in its moment: one
// cut by the wait was typed, and is given back as keys with what follows.
struct CutCase {
  const char* name;
  // The two reads on either side of the flush.
  std::string before, after;
  std::string keys;
};

// What a flush has given out cannot be taken back. A lone Escape is already a key when [?62;4c
// follows, so the keys hold the Escape but not the rest of the reply. A CSI reply cut later, as
// after 4;500; gives no key at all, and its tail 800t is still recognised and dropped. A cut
// graphics string comes back whole, terminator included.
const CutCase kCuts[] = {
    {"lone Escape is the key", "x\x1b", "y", "x\x1by"},
    {"graphics string cut", "\x1b_Gi=31;O", "K\x1b\\q", "\x1b_Gi=31;OK\x1b\\q"},
    {"graphics string cut in its terminator", "\x1b_Gi=31;OK\x1b", "\\q", "\x1b_Gi=31;OK\x1b\\q"},
    {"Alt+] then keys one by one", "\x1b]a", "b\rc", "\x1b]ab\rc"},
    {"size report cut", "\x1b[4;500;", "800t\x1b[?62;4cq", "q"},
    {"size report cut after CSI", "\x1b[", "6;20;10tq", "q"},
    {"Escape, then a string's opener", "\x1b", "_Gi=31;OK\x1b\\q", "\x1b_Gi=31;OK\x1b\\q"},
    {"attributes cut after their Escape", "\x1b", "[?62;4cq", "\x1bq"},
    {"a key after a flushed Escape", "\x1b", "\x1b[A", "\x1b\x1b[A"},
};

TEST(Probe, SequencesCutByTheLine) {
  for (const CutCase& c : kCuts) {
    // A fresh sorter for each row, as it remembers an unfinished sequence from one Feed to the
    // next.
    terminal::ReplySorter s;
    std::string keys;
    s.Feed(c.before, keys);
    // Stands for the host's wait running out; the second flush empties what the remainder left
    // behind.
    s.Flush(keys);
    s.Feed(c.after, keys);
    s.Flush(keys);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

struct SettingCase {
  const char* value;
  GraphicsSetting setting;
  bool warned;
};

// Values are matched with their case: Kitty is unknown, and like any unknown value here it yields
// kAuto plus a warning. An unset value also yields kAuto, but silently.
TEST(GraphicsSetting, ValuesAndUnknownOnes) {
  const SettingCase cases[] = {
      {nullptr, GraphicsSetting::kAuto, false}, {"", GraphicsSetting::kAuto, false},
      {"auto", GraphicsSetting::kAuto, false},  {"kitty", GraphicsSetting::kKitty, false},
      {"sixel", GraphicsSetting::kSixel, false}, {"text", GraphicsSetting::kText, false},
      {"Kitty", GraphicsSetting::kAuto, true},  {"pixels", GraphicsSetting::kAuto, true},
  };
  for (const SettingCase& c : cases) {
    const terminal::ParsedSetting p = terminal::ParseGraphicsSetting(c.value);
    EXPECT_EQ(p.setting, c.setting) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(!p.warning.empty(), c.warned) << (c.value ? c.value : "(unset)");
  }
}

TEST(GraphicsSetting, ChoiceAgainstTheSettingAndMultiplexers) {
  terminal::TerminalAnswers kitty;
  // Both flags are needed for the kAuto row to reach kitty, since an OK without the primary
  // attributes counts as an unfinished round.
  kitty.kitty = kitty.attributes = true;
  kitty.cellWidth = 9;
  kitty.cellHeight = 18;
  const terminal::TerminalAnswers silent;
  struct Case {
    GraphicsSetting setting;
    bool multiplexer;
    // A reference, so both answer objects have to be declared before the table and outlive it.
    const terminal::TerminalAnswers& answers;
    Drawing drawing;
  } cases[] = {
      {GraphicsSetting::kAuto, true, kitty, Drawing::kText},     // tmux, screen
      {GraphicsSetting::kText, false, kitty, Drawing::kText},
      {GraphicsSetting::kKitty, true, kitty, Drawing::kKitty},   // the user knows the pass-through is on
      {GraphicsSetting::kSixel, false, silent, Drawing::kSixel},
      {GraphicsSetting::kAuto, false, kitty, Drawing::kKitty},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal::ChooseDrawing(c.setting, c.multiplexer, c.answers, 80, 25, 0, 0).drawing, c.drawing);
  }
  // A setting that names a mode wins over a silent terminal, where kAuto would choose text, so a
  // cell size has to come from somewhere.
  const terminal::DrawingChoice forced = terminal::ChooseDrawing(GraphicsSetting::kSixel, false, silent, 80, 25, 0, 0);
  EXPECT_EQ(forced.cellWidth, 9);  // the card's own cell when the terminal tells none
  EXPECT_EQ(forced.cellHeight, 16);
}

// The arguments are the terminal's name, tmux's variable and screen's session. Any one of them is
// enough: an ordinary xterm name still counts as inside when either of the others is set.
TEST(GraphicsSetting, Multiplexers) {
  EXPECT_TRUE(terminal::InsideMultiplexer("screen-256color", nullptr, nullptr));
  EXPECT_TRUE(terminal::InsideMultiplexer("tmux-256color", nullptr, nullptr));
  EXPECT_TRUE(terminal::InsideMultiplexer("xterm-256color", "/tmp/tmux-0/default,1,0", nullptr));
  EXPECT_TRUE(terminal::InsideMultiplexer("xterm", nullptr, "1234.pts-0.host"));
  EXPECT_FALSE(terminal::InsideMultiplexer("xterm-kitty", nullptr, nullptr));
  EXPECT_FALSE(terminal::InsideMultiplexer(nullptr, "", ""));
}

}  // namespace
