// The loader's ANSImation shown at the speed its SAUCE comment states,
// through libvterm: at the middle of every state of the run that lasts long
// enough to be seen, row 18 shows what the program showed there, in the
// nearest of the 16 colours.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "monitor/refresh.h"
#include "render/vga_colour.h"
#include "tests/pty/pty_harness.h"
#include "tests/support/temp_dir.h"
#include "tools/share/tests/share_test_support.h"

namespace sharetest {
namespace {

constexpr int kRow = 17;  // row 18, from 0
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kShortestSeenMs = 30;

// The 16 colours a 16-colour terminal has, in the text mode's order.
constexpr std::uint8_t kSixteen[16][3] = {
    {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},     {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
int Nearest(render::Rgb c) {
  int best = 0;
  long bestD = 1L << 40;
  for (int i = 0; i < 16; ++i) {
    const long dr = c.r - kSixteen[i][0], dg = c.g - kSixteen[i][1], db = c.b - kSixteen[i][2];
    if (dr * dr + dg * dg + db * db < bestD) {
      bestD = dr * dr + dg * dg + db * db;
      best = i;
    }
  }
  return best;
}
// SGR's colour order: red is 1, blue 4.
int Sgr(int vga) { return (vga & 8) | ((vga & 1) << 2) | (vga & 2) | ((vga & 4) >> 2); }

// A cell as it looks: a blank (or a glyph in the background's colour, or a
// full block in one of the 8 dark colours) as its one colour.
void Look(std::string& out, std::uint8_t code, int fg, int bg) {
  if (code == 219 && fg < 8) code = ' ', bg = fg;
  if (code == ' ' || code == 0 || fg == bg) {
    out += ' ';
    out += static_cast<char>('A' + bg);
  } else {
    out += static_cast<char>(code);
    out += static_cast<char>('a' + fg);
  }
}
// Row 18 as text: a glyph and a letter for its colour (SGR's order), each cell.
std::string Row18(const monitor::Snapshot& shot) {
  std::string out;
  for (int c = 0; c < 80; ++c) {
    const std::uint8_t code = shot.cells[(kRow * 80 + c) * 2], attr = shot.cells[(kRow * 80 + c) * 2 + 1];
    auto colour = [&](int n) {
      return Sgr(Nearest(render::TextColour(shot.attributePalette.data(), shot.dac.data(), n)));
    };
    Look(out, code, colour(attr & 15), colour((attr >> 4) & 7) & 7);
  }
  return out;
}
std::string Row18(const pty::VirtualTerminal& term) {
  std::string out;
  for (int c = 0; c < 80; ++c) {
    const pty::Cell cell = term.At(c, kRow);
    const int fg = cell.fgIndex < 0 ? 7 : (cell.fgIndex & 7) + (cell.bold || cell.fgIndex >= 8 ? 8 : 0);
    const int bg = cell.bgIndex < 0 ? 0 : cell.bgIndex & 7;
    Look(out, static_cast<std::uint8_t>(cell.glyph), fg, bg);
  }
  return out;
}

TEST(AnsimationTest, RowEighteenPlaysTheLoadersEffectsAtTheStatedSpeed) {
  testsupport::TempDir dir;
  const std::string file = (dir.path / "loader.ans").string();
  const Result r = Share("ans loader --out " + file);
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};

  // The SAUCE record at the end, after its comment block, which states the speed.
  ASSERT_GT(bytes.size(), 128u);
  ASSERT_EQ(bytes.substr(bytes.size() - 128, 7), "SAUCE00");
  EXPECT_EQ(bytes[bytes.size() - 128 + 94], 1);  // data type: character
  EXPECT_EQ(bytes[bytes.size() - 128 + 95], 1);  // file type: ANSi
  const std::size_t comment = bytes.rfind("COMNT");
  ASSERT_NE(comment, std::string::npos);
  // "NN,NNN bps" in the comment: the digits before " bps", the comma passed over.
  const std::string comments = bytes.substr(comment, bytes.size() - 128 - comment);
  const std::size_t bps = comments.find(" bps");
  ASSERT_NE(bps, std::string::npos) << comments;
  std::string digits;
  for (std::size_t i = bps; i > 0 && (std::isdigit(static_cast<unsigned char>(comments[i - 1])) || comments[i - 1] == ',');
       --i)
    if (comments[i - 1] != ',') digits.insert(digits.begin(), comments[i - 1]);
  ASSERT_FALSE(digits.empty()) << comments;
  const std::int64_t bytesPerSecond = std::stoll(digits) / 10;
  const std::string stream = bytes.substr(0, bytes.find('\x1a'));
  ASSERT_EQ(bytes.find('\x1a'), comment - 1);

  const ExpectedRun expected = RunExpected("loader", {});
  // The stream lasts the run and its 2 s hold, to a byte.
  EXPECT_EQ(static_cast<std::int64_t>(stream.size()),
            monitor::RefreshStartNs(RefreshesBefore(expected.endNs + 2000 * kMs)) * bytesPerSecond / 1'000'000'000);

  pty::VirtualTerminal term(80, 25, false);
  std::size_t fed = 0;
  int checked = 0, effects = 0;
  std::string last;
  for (std::size_t i = 0; i < expected.states.size(); ++i) {
    const std::int64_t from = expected.states[i].fromNs;
    const std::int64_t until = i + 1 < expected.states.size() ? expected.states[i + 1].fromNs : expected.endNs;
    if (until - from < kShortestSeenMs * kMs) continue;
    const std::int64_t middle = (from + until) / 2;
    const auto arrived = static_cast<std::size_t>(middle * bytesPerSecond / 1'000'000'000);
    ASSERT_LE(arrived, stream.size());
    term.Feed(stream.substr(fed, arrived - fed));
    fed = arrived;
    const std::string want = Row18(expected.states[i].shot);
    ASSERT_EQ(Row18(term), want) << "at " << middle / kMs << " ms (state " << i << ", " << (until - from) / kMs
                                 << " ms long)";
    ++checked;
    if (want != last) ++effects;
    last = want;
  }
  // The reveal, the flashes, the marquees and the morph: each of their steps.
  EXPECT_GT(effects, 200);
  EXPECT_GE(checked, effects);
}

}  // namespace
}  // namespace sharetest
