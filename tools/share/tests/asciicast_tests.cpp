// The asciicast played through libvterm: at chosen refreshes the terminal's
// cells must be the renderer's (glyph and colours as the card shows them);
// Debian's asciinema must read the file and draw the same last screen.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "monitor/refresh.h"
#include "tests/pty/pty_harness.h"
#include "tests/support/temp_dir.h"
#include "tools/share/tests/share_test_support.h"

namespace sharetest {
namespace {

// One output event: its time as a whole number of refreshes, and its text with the JSON escapes
// already decoded.
struct CastEvent {
  std::int64_t refresh;
  std::string data;
};
struct Cast {
  std::string header;
  std::vector<CastEvent> events;
};

// A JSON string starting at s[at] (the quote), decoded; at is left after it.
std::string JsonStringAt(const std::string& s, std::size_t& at) {
  EXPECT_EQ(s[at], '"');
  std::string out;
  for (++at; at < s.size() && s[at] != '"'; ++at) {
    if (s[at] != '\\') {
      out += s[at];
      continue;
    }
    // The character after the backslash decides; stepping onto it here keeps an escaped quote from
    // ending the loop.
    const char e = s[++at];
    if (e == 'u') {
      const unsigned code = static_cast<unsigned>(std::stoul(s.substr(at + 1, 4), nullptr, 16));
      EXPECT_LT(code, 0x80u) << "only control characters need escaping";
      out += static_cast<char>(code);
      at += 4;
    } else if (e == 'n') {
      out += '\n';
    } else {
      out += e;
    }
  }
  // Past the closing quote, so that ReadCast can check that only the bracket is left.
  ++at;
  return out;
}

Cast ReadCast(const std::string& path) {
  std::ifstream in(path);
  Cast cast;
  std::getline(in, cast.header);
  std::string line;
  while (std::getline(in, line)) {
    double seconds = 0;
    int used = 0;
    // %n is not counted in sscanf's result, hence 1. It puts the offset of the data's opening
    // quote in used: 11 for [0.5, "o", "x"]. An event of another kind leaves used at 0, and
    // JsonStringAt's check for a quote fails.
    EXPECT_EQ(std::sscanf(line.c_str(), "[%lf, \"o\", %n", &seconds, &used), 1) << line;
    const double refresh = seconds * monitor::kRefreshHz;
    // Decimal seconds are seldom exact: 0.014286 times 70 is 1.00002, near enough to refresh 1.
    EXPECT_NEAR(refresh, std::round(refresh), 1e-3) << "an event between two refreshes: " << line;
    std::size_t at = static_cast<std::size_t>(used);
    // Braces evaluate their items from left to right, and JsonStringAt moves at on for the check
    // below.
    CastEvent e{static_cast<std::int64_t>(std::llround(refresh)), JsonStringAt(line, at)};
    EXPECT_EQ(line.substr(at), "]");
    if (!cast.events.empty()) {
      // Equal refreshes are allowed, but a step back would break the playback, which feeds events
      // in file order.
      EXPECT_GE(e.refresh, cast.events.back().refresh);
    }
    cast.events.push_back(std::move(e));
  }
  return cast;
}

// Counts every cell that differs but describes only the first three, so that a wholly wrong screen
// does not flood the log.
void ExpectCells(const pty::VirtualTerminal& term, const monitor::Snapshot& shot, const std::string& where) {
  int wrong = 0;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      const Look want = CardLook(shot, column, row);
      const pty::Cell c = term.At(column, row);
      const Look got = LookOf(c.glyph, c.fg, c.bg);
      if (!(got == want) && ++wrong <= 3)
        ADD_FAILURE() << where << ": cell " << column << "," << row << " shows U+" << std::hex
                      << static_cast<unsigned>(got.glyph) << " in " << +got.fg.r << "," << +got.fg.g << ","
                      << +got.fg.b << " on " << +got.bg.r << "," << +got.bg.g << "," << +got.bg.b << ", not U+"
                      << static_cast<unsigned>(want.glyph) << " in " << +want.fg.r << "," << +want.fg.g << ","
                      << +want.fg.b << " on " << +want.bg.r << "," << +want.bg.g << "," << +want.bg.b;
    }
  EXPECT_EQ(wrong, 0) << where;
}

struct Case {
  const char* name;
  const char* program;
  bool scripted;
};
// Named in the test list by its case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }


class AsciicastTest : public ::testing::TestWithParam<Case> {};

TEST_P(AsciicastTest, PlaysCellForCellAsTheRendererShowsIt) {
  const Case c = GetParam();
  testsupport::TempDir dir;
  const std::string file = (dir.path / "run.cast").string();
  std::string arguments =
      std::string("asciicast ") + c.program + " --hold " + std::to_string(kHoldMs) + " --out " + file;
  ExpectedRun expected;
  if (c.scripted) {
    arguments += " --keys " + dir.Write("session.keys", kAppgenScript);
    expected = RunExpected(c.program, AppgenKeys(), kAppgenStopMs);
  } else {
    expected = RunExpected(c.program, {});
  }
  const Result r = Share(arguments);
  ASSERT_EQ(r.status, 0) << r.err;
  const Cast cast = ReadCast(file);
  // The duration is the recording's length in refreshes over 70: 910 give 13 s, 1028 give
  // 14.685714 s.
  EXPECT_EQ(cast.header,
            "{\"version\": 2, \"width\": 80, \"height\": 25, \"duration\": " +
                std::string(c.scripted ? "13.000000" : "14.685714") +
                ", \"env\": {\"TERM\": \"xterm-256color\"}, \"theme\": {\"fg\": \"#aaaaaa\", \"bg\": \"#000000\", "
                "\"palette\": \"#000000:#aa0000:#00aa00:#aa5500:#0000aa:#aa00aa:#00aaaa:#aaaaaa:"
                "#555555:#ff5555:#55ff55:#ffff55:#5555ff:#ff55ff:#55ffff:#ffffff\"}}");
  ASSERT_GT(cast.events.size(), 10u);
  const std::int64_t end = RefreshesBefore(expected.endNs + kHoldMs * 1'000'000LL);
  // The closing event is empty and stands at the recording's end, so that the last screen keeps
  // its hold when played.
  EXPECT_EQ(cast.events.back().refresh, end);
  EXPECT_EQ(cast.events.back().data, "");

  // Played event by event; the cells looked at every 13th refresh, and at
  // each event of the last second, where the run ends.
  pty::VirtualTerminal term(80, 25);
  std::size_t next = 0;
  std::string all;
  for (std::int64_t n = 0; n < end; ++n) {
    // Every event due by refresh n is fed before the cells are compared, since one refresh may
    // have several. The closing event at end is never reached, but it has nothing to draw.
    for (; next < cast.events.size() && cast.events[next].refresh <= n; ++next) {
      term.Feed(cast.events[next].data);
      all += cast.events[next].data;
    }
    const bool eventHere = next > 0 && cast.events[next - 1].refresh == n;
    // With end at 910, each event from refresh 840 on is checked as well.
    if (n % 13 == 0 || (eventHere && n + 70 >= end)) ExpectCells(term, expected.At(n), "refresh " + std::to_string(n));
    // A wrong screen tends to stay wrong, so the first bad refresh ends the test instead of being
    // reported again at each later one.
    if (HasFailure()) return;
  }

  // asciinema reads it too: `asciinema cat` in a terminal of its own leaves
  // the same screen.
  pty::Session player({"/usr/bin/asciinema", "cat", file});
  ASSERT_EQ(player.WaitExit(60000), 0) << player.Output().substr(0, 400);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(player.Screen().Text(row), term.Text(row)) << "row " << row;
  // The recording covers the refreshes before end, so the last screen is the one at end - 1.
  ExpectCells(player.Screen(), expected.At(end - 1), "asciinema cat");
}

INSTANTIATE_TEST_SUITE_P(Runs, AsciicastTest,
                         ::testing::Values(Case{"Loader", "loader", false}, Case{"AppgenSession", "appgen", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sharetest
