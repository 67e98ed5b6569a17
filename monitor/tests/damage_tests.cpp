// The damage the machine's change record reports for each kind of operation,
// and the monitor's kept picture, drawn cell by cell from that damage, against
// the whole renderer's picture after random sequences of operations.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "machine/bios.h"
#include "machine/machine.h"
#include "monitor/damage.h"
#include "monitor/monitor.h"
#include "monitor/snapshot.h"
#include "monitor/tests/machine_ops.h"

namespace {

using monitor::Damage;

int At(int column, int row) { return row * 80 + column; }  // from 0

// Cell numbers as a set, so that a failed comparison lists the cells themselves; 2000 is 80
// columns by 25 rows.
std::set<int> Marked(const Damage::Cells& cells) {
  std::set<int> marked;
  for (int n = 0; n < 2000; ++n)
    if (cells[n]) marked.insert(n);
  return marked;
}

// Both corners are included: Block(10, 2, 19, 4) is 10 columns by 3 rows, 30 cells.
std::set<int> Block(int left, int top, int right, int bottom) {
  std::set<int> cells;
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) cells.insert(At(col, row));
  return cells;
}

// The registers are a local copy, so whatever the service returns in them is dropped; the cases
// look only at what it does to the machine.
void Int10(machine::Machine& pc, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  machine::Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc.Int10(r);
}

// The screen before each operation: blanks in light grey on black (colours 7
// on 0), with 'A' at (2,1), (40,10) and (79,24), a cell in yellow on blue
// (14 on 1) at (5,5), and the cursor at (0,0), lit.
void Prepare(machine::Machine& pc) {
  // Characters sit at even bytes and attributes at the odd byte after them. The three 'A's are
  // what the glyph case must find, and 1Eh makes (5,5) the one cell that shows colours 14 and 1.
  for (int n : {At(2, 1), At(40, 10), At(79, 24)}) pc.MemWrite(machine::Machine::kTextBase + 2 * n, 'A');
  pc.MemWrite(machine::Machine::kTextBase + 2 * At(5, 5) + 1, 0x1E);
}

// The operation is a plain function pointer, so a case's lambda cannot capture anything. litAfter
// is the cursor phase given to the Takes after the operation; with false and an empty operation,
// the blink alone is the change.
struct DamageCase {
  const char* name;
  void (*operation)(machine::Machine& pc);
  std::set<int> expected;
  bool litAfter = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamageReported : public ::testing::TestWithParam<DamageCase> {};

// The first Take uses up what Prepare wrote and sets the state to compare with; without it every
// case would report the whole screen. The last Take, with the same phase, shows that damage is
// handed out once.
TEST_P(DamageReported, IsExactlyTheCellsThatMayLookDifferent) {
  machine::Machine pc;
  Prepare(pc);
  Damage damage;
  EXPECT_EQ(Marked(damage.Take(pc, true)).size(), 2000u) << "every cell the first time";
  GetParam().operation(pc);
  EXPECT_EQ(Marked(damage.Take(pc, GetParam().litAfter)), GetParam().expected);
  EXPECT_FALSE(damage.Pending(pc)) << "taken";
  EXPECT_TRUE(Marked(damage.Take(pc, GetParam().litAfter)).empty()) << "nothing new";
}

// The closing lambda names each test after its case, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Machine, DamageReported,
    ::testing::Values(
        DamageCase{"character_written", [](machine::Machine& pc) { pc.MemWrite(0xB8000 + 2 * At(7, 3), 'x'); },
                   {At(7, 3)}},
        DamageCase{"attribute_written",
                   [](machine::Machine& pc) { pc.MemWrite(0xB8000 + 2 * At(79, 24) + 1, 0x4F); },
                   {At(79, 24)}},
        DamageCase{"bios_scroll_of_a_window",
                   [](machine::Machine& pc) { Int10(pc, 0x0601, 0x0700, 2 << 8 | 10, 4 << 8 | 19); },
                   Block(10, 2, 19, 4)},
        DamageCase{"teletype_on_the_last_row_scrolls_the_screen",
                   [](machine::Machine& pc) {
                     Int10(pc, 0x0200, 0, 0, 24 << 8 | 0);  // the cursor to row 24
                     // Row 24 plus one is past the last row, so the teletype scrolls the whole
                     // screen by one line. All 2000 cells are expected, blanks that look the same
                     // as before included.
                     Int10(pc, 0x0E0A, 0, 0, 0);            // line feed
                   },
                   Block(0, 0, 79, 24)},
        DamageCase{"glyph_written_in_plane_2",
                   [](machine::Machine& pc) {
                     // Each word carries a register's index in its low byte and the value in its
                     // high byte: 0402h writes 4 to register 2. These four open plane 2 at A0000h,
                     // and the four after the write put the text mode's set-up back.
                     pc.OutWord(0x3C4, 0x0402);
                     pc.OutWord(0x3C4, 0x0704);
                     pc.OutWord(0x3CE, 0x0005);
                     pc.OutWord(0x3CE, 0x0406);
                     pc.MemWrite(0xA0000 + 'A' * 32 + 3, 0xFF);
                     pc.OutWord(0x3C4, 0x0302);
                     pc.OutWord(0x3C4, 0x0204);
                     pc.OutWord(0x3CE, 0x1005);
                     pc.OutWord(0x3CE, 0x0E06);
                   },
                   {At(2, 1), At(40, 10), At(79, 24)}},
        DamageCase{"dac_register_of_colour_1",  // blue: the background at (5,5)
                   [](machine::Machine& pc) {
                     // Port 3C8h picks the DAC register, and three writes to 3C9h then give its
                     // red, green and blue.
                     pc.Out(0x3C8, 1);
                     for (int i = 0; i < 3; ++i) pc.Out(0x3C9, 20);
                   },
                   {At(5, 5)}},
        DamageCase{"dac_register_of_colour_7_every_blank",
                   [](machine::Machine& pc) {
                     pc.Out(0x3C8, 7);
                     for (int i = 0; i < 3; ++i) pc.Out(0x3C9, 50);
                   },
                   [] {
                     // Blanks and 'A's alike have colour 7 as foreground, so only the cell in 14
                     // on 1 is left out.
                     std::set<int> all = Block(0, 0, 79, 24);
                     all.erase(At(5, 5));
                     return all;
                   }()},
        DamageCase{"dac_register_no_colour_shows",
                   [](machine::Machine& pc) {
                     // No text colour is shown through register 200, so changing it must mark no
                     // cell.
                     pc.Out(0x3C8, 200);
                     for (int i = 0; i < 3; ++i) pc.Out(0x3C9, 63);
                   },
                   {}},
        DamageCase{"dac_register_written_its_own_value",
                   [](machine::Machine& pc) {
                     pc.Out(0x3C8, 1);
                     for (int v : {0, 0, 42}) pc.Out(0x3C9, static_cast<std::uint8_t>(v));
                   },
                   {}},
        DamageCase{"attribute_palette_of_colour_14",
                   [](machine::Machine& pc) {
                     // Reading 3DAh makes the next write to 3C0h an index; the write after that is
                     // the value. Without the read, the two could be taken the wrong way round.
                     pc.In(0x3DA);
                     pc.Out(0x3C0, 14);
                     pc.Out(0x3C0, 4);
                   },
                   {At(5, 5)}},
        DamageCase{"cursor_moved", [](machine::Machine& pc) { Int10(pc, 0x0200, 0, 0, 5 << 8 | 10); },
                   {At(0, 0), At(10, 5)}},
        DamageCase{"cursor_moved_off_the_screen", [](machine::Machine& pc) { Int10(pc, 0x0200, 0, 0, 30 << 8 | 0); },
                   {At(0, 0)}},
        DamageCase{"cursor_hidden", [](machine::Machine& pc) { pc.SetCursorVisible(false); }, {At(0, 0)}},
        DamageCase{"cursor_blinks_dark", [](machine::Machine&) {}, {At(0, 0)}, false},
        DamageCase{"graphics_controller_set_up_for_the_font_window",
                   [](machine::Machine& pc) {
                     // Setting registers alone writes neither a cell nor a glyph, so nothing is
                     // marked.
                     pc.OutWord(0x3C4, 0x0402);
                     pc.OutWord(0x3CE, 0x0406);
                   },
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// After every scan the monitor's kept picture is the whole renderer's picture
// of the same state, whatever sequence of operations came before.
void ExpectKeptEqualsWhole(std::uint32_t seed, int steps) {
  machine::Machine pc;
  monitor::Monitor shown;
  std::mt19937 random(seed);
  // The generator is seeded, so the seed and step in a failure message are enough to repeat it.
  const monitortest::Numbers next = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  std::int64_t refresh = 0;
  for (int step = 0; step < steps; ++step) {
    // From 0 to 5 operations come before a scan, so some scans find nothing new.
    for (unsigned ops = next(6); ops > 0; --ops) monitortest::ApplyOp(pc, next);
    // Steps of 0 to 11 refreshes can stay on the same refresh, stay within a blink phase of 8 or
    // cross into another.
    refresh += next(12);
    shown.Scan(pc, refresh);
    const std::vector<std::uint8_t> whole = monitor::Render(monitor::TakeSnapshot(pc), monitor::CursorLit(refresh));
    // ASSERT returns from this helper only, so a failing seed stops at its first wrong step and
    // the caller goes on to the next seed.
    ASSERT_TRUE(shown.Shown() == whole) << "seed " << seed << ", step " << step;
  }
}

TEST(KeptPicture, EqualsTheWholeRenderersAfterRandomOperations) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) ExpectKeptEqualsWhole(seed, 60);
}

// The rectangles handed on cover every dot that changed and only cells that changed.
TEST(KeptPicture, TheChangedRectanglesHoldEveryChangedDot) {
  machine::Machine pc;
  monitor::Monitor shown;
  std::mt19937 random(7);
  const monitortest::Numbers next = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  std::vector<std::uint8_t> before;
  // Steps of 3 cross the blink's edges every few scans, so the cursor's cell changes too, not just
  // what the operation touched.
  for (std::int64_t refresh = 0; refresh < 400; refresh += 3) {
    monitortest::ApplyOp(pc, next);
    // After a null scan `before` stays the last picture presented, which is the one Changed() is
    // measured against.
    if (!shown.Scan(pc, refresh)) continue;
    // The first picture has nothing to be compared with and is only stored.
    if (!before.empty()) {
      std::vector<bool> inside(2000, false);
      for (const render::Rect& r : shown.Changed())
        for (int row = r.y; row < r.y + r.height; ++row)
          for (int col = r.x; col < r.x + r.width; ++col) inside[row * 80 + col] = true;
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 720; ++x) {
          const std::size_t at = (static_cast<std::size_t>(y) * 720 + x) * 3;
          const bool differs = before[at] != shown.Shown()[at] || before[at + 1] != shown.Shown()[at + 1] ||
                               before[at + 2] != shown.Shown()[at + 2];
          // A cell is 9 dots wide and 16 high, so dot (100, 50) lies in column 11 of row 3, cell
          // 251.
          if (differs) { ASSERT_TRUE(inside[(y / 16) * 80 + x / 9]) << "dot " << x << "," << y; }
        }
    }
    before = shown.Shown();
  }
}

TEST(Rects, RunsOfMarkedCellsJoinedDownwards) {
  Damage::Cells marked{};
  // Equal runs in rows 1 and 2 join into one rectangle; the run in row 3 starts at the same column
  // but is narrower, so it stays on its own.
  for (int col = 3; col < 7; ++col) marked[1 * 80 + col] = marked[2 * 80 + col] = true;  // a 4x2 block
  marked[2 * 80 + 10] = true;                                                               // a cell beside it
  marked[3 * 80 + 3] = true;                                                                // narrower below
  marked[24 * 80 + 79] = true;
  EXPECT_EQ(render::RectsOf(marked), (std::vector<render::Rect>{
                                         {3, 1, 4, 2}, {10, 2, 1, 1}, {3, 3, 1, 1}, {79, 24, 1, 1}}));
  // Columns 3 to 79 and rows 1 to 24 make a box 77 wide and 24 high.
  EXPECT_EQ(render::Bounds(render::RectsOf(marked)), (render::Rect{3, 1, 77, 24}));
  EXPECT_TRUE(render::RectsOf(Damage::Cells{}).empty());
}

}  // namespace
