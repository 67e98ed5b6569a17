// The picture a SyncTERM caller sees of a door, dot for dot: every byte the
// door sends composed by the test's own CTerm model (its immediate wrap, the
// code page 437 cells and their attributes, the font the door loads with
// DCS CTerm:Font and the palette it sets with OSC 4), drawn as CTerm draws
// it, 8 dots a cell, and matched with the renderer's picture of the card
// at the same geometry (the 8 dots of each cell left of the VGA's ninth),
// worked out by running the same program on the headless host. Each frame
// that changes the look (a fade's palette entries, a font) is checked as it
// begins, when the frame before it is whole: its picture must be one the
// card showed, in the card's order.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>

#include "appgen/appgen.h"
#include "loader/loader.h"
#include "render/png.h"
#include "tests/door/card_states.h"
#include "tests/door/door_test_support.h"
#include "tests/e2e_appgen/e2e.h"

namespace {

constexpr int kTimeoutMs = 60000;
// CTerm's answers to the door's start-up round, as its documentation gives
// them: where the cursor is, its own attributes (1 loadable fonts, 3 a
// settable palette, 5 a selectable font, and the rest), and the primary
// attributes, "CTerm" and its version.
const char kCtermAnswers[] = "\x1b[1;1R\x1b[<0;1;2;3;4;5;6;7c\x1b[=67;84;101;114;109;1;316c";

// A colour between the card's own levels (00, 55, AA, FF a channel): a
// fade's step.
bool BetweenLevels(const std::array<std::optional<cterm::Rgb>, 16>& palette) {
  auto between = [](std::uint8_t v) { return v != 0x00 && v != 0x55 && v != 0xAA && v != 0xFF; };
  for (const auto& e : palette)
    if (e && (between(e->r) || between(e->g) || between(e->b))) return true;
  return false;
}

void Keep(const std::string& name, const doortest::Picture& p) {
  std::filesystem::create_directories(ARTIFACT_DIR);
  render::WritePng(std::string(ARTIFACT_DIR) + "/" + name + ".png", p, cterm::Model::kWidth, cterm::Model::kHeight);
}

void KeepBytes(const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(ARTIFACT_DIR);
  std::ofstream(std::string(ARTIFACT_DIR) + "/" + name, std::ios::binary) << bytes;
}

bool Uniform(const doortest::Picture& p) {
  for (std::size_t k = 3; k < p.size(); k += 3)
    if (p[k] != p[0] || p[k + 1] != p[1] || p[k + 2] != p[2]) return false;
  return true;
}

// Every frame that changes the look, matched as it begins.
struct FrameCheck {
  FrameCheck(const doortest::CardStates& c, std::string n) : card(c), name(std::move(n)) {}
  const doortest::CardStates& card;
  std::string name;
  int at = 0;  // the card's state the last frame showed
  int frames = 0, matched = 0, midFade = 0, fontsSeen = 0, uniform = 0;
  std::vector<std::string> undrawn, misses;

  // The card's state nearest to a picture none matches, for the report.
  std::string Nearest(const doortest::Picture& p) const {
    long best = -1;
    int bestState = 0, x = 0, y = 0;
    for (int i = at; i < card.Count(); ++i) {
      const doortest::Picture c = card.PictureOf(i);
      long n = 0;
      int fx = 0, fy = 0;
      for (std::size_t k = 0; k < p.size(); k += 3)
        if (p[k] != c[k] || p[k + 1] != c[k + 1] || p[k + 2] != c[k + 2]) {
          if (n++ == 0) {
            fx = static_cast<int>(k / 3 % cterm::Model::kWidth);
            fy = static_cast<int>(k / 3 / cterm::Model::kWidth);
          }
        }
      if (best < 0 || n < best) {
        best = n;
        bestState = i;
        x = fx;
        y = fy;
      }
    }
    Keep(name + "_card_nearest", card.PictureOf(bestState));
    KeepBytes(name + "_card_nearest_text", card.Text(bestState));
    return " (nearest: state " + std::to_string(bestState) + ", " + std::to_string(best) +
           " dots differ, the first in cell " + std::to_string(x / 8) + "," + std::to_string(y / 16) + ")";
  }

  void operator()(const cterm::Model& m) {
    ++frames;
    std::string why;
    const doortest::Picture p = m.Picture(why);
    if (p.empty()) {
      undrawn.push_back("frame " + std::to_string(frames) + ": " + why);
      return;
    }
    // A picture of one colour (the terminal cleared at the start, a fade
    // at black) is every such state's: it tells no place in the run.
    if (Uniform(p)) {
      ++uniform;
      return;
    }
    const int i = card.Find(p, at);
    if (i < 0) {
      std::string nearest;
      if (misses.empty()) {
        Keep(name + "_cterm_miss", p);
        nearest = Nearest(p);
        std::string mine;
        for (int n = 0; n < 2000; ++n) mine += static_cast<char>(m.At(n % 80, n / 80));
        for (int n = 0; n < 2000; ++n) mine += static_cast<char>(m.Ink(n % 80, n / 80));
        KeepBytes(name + "_miss_text", mine);
      }
      misses.push_back("frame " + std::to_string(frames) + " after card state " + std::to_string(at) + nearest);
      return;
    }
    if (matched % 10 == 0) Keep(name + "_cterm_" + std::to_string(matched), p);  // some to look at
    at = i;
    ++matched;
    if (BetweenLevels(m.Palette())) ++midFade;
    fontsSeen = std::max(fontsSeen, m.FontsLoaded());
  }
};

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size() && i < 8; ++i) s += v[i] + "\n";
  return s + (v.size() > 8 ? "...\n" : "");
}

// A pty door whose terminal is played as CTerm: its answers typed when the
// door asks (the terminal under test answering nothing itself). The door
// gives a silent terminal half a second, which a CTerm on a network takes
// a round trip of; a test starved of the CPU may take longer, and then the
// door, sure it has no CTerm, is started again (three times at most).
std::unique_ptr<pty::Session> CtermCaller(const doortest::Board& b, const char* program) {
  pty::Session::Options o = b.Options("syncterm");
  o.answers = false;
  std::unique_ptr<pty::Session> s;
  for (int attempt = 0; attempt < 3; ++attempt) {
    s = std::make_unique<pty::Session>(
        std::vector<std::string>{program, "--door", b.Drop(doortest::Caller27()), "--door-data", b.data.string()}, o);
    if (!s->WaitFor([&](const pty::VirtualTerminal&) { return s->Output().find("\x1b[<c") != std::string::npos; },
                    kTimeoutMs))
      return s;
    s->Type(kCtermAnswers);
    // The font comes before the first frame's last row where CTerm's
    // answers were taken in time.
    std::size_t font = std::string::npos, lastRow = std::string::npos;
    s->WaitFor([&](const pty::VirtualTerminal&) {
      font = s->Output().find("\x1bPCTerm:Font:");
      lastRow = s->Output().find("\x1b[25H");
      return font != std::string::npos || lastRow != std::string::npos;
    }, kTimeoutMs);
    if (font != std::string::npos && font < lastRow) return s;
    std::fprintf(stderr, "attempt %d: the door did not take CTerm's answers in time\n", attempt + 1);
  }
  return s;
}

// appgen's title fading in and its menu: every frame on the way one of the
// card's, in order, and the menu, once all of it has come, the card's
// picture at its key wait.
TEST(CtermPicture, AppgenTitleAndMenuDotForDot) {
  doortest::Board b;
  const doortest::CardStates card(appgen::StartupSequence, b.dir.path.string());
  ASSERT_GT(card.Count(), 10);
  const doortest::Picture menu = card.PictureOf(card.Count() - 1);
  Keep("appgen_card_menu", menu);

  auto s = CtermCaller(b, APPGEN_BINARY);
  FrameCheck check(card, "appgen");
  cterm::Model model;
  model.beforeLookChange = std::ref(check);
  std::size_t fed = 0;
  std::string why;
  const bool shown = s->WaitFor([&](const pty::VirtualTerminal&) {
    model.Feed(s->Output().substr(fed));
    fed = s->Output().size();
    return model.FontsLoaded() > 0 && model.Picture(why) == menu;
  }, kTimeoutMs);
  std::string lastWhy;
  const doortest::Picture last = model.Picture(lastWhy);
  if (!last.empty()) Keep("appgen_cterm_last", last);
  KeepBytes("appgen_door_output", s->Output());
  EXPECT_TRUE(shown) << "the menu as CTerm draws it is not the card's (" << why << "); see " << ARTIFACT_DIR;
  EXPECT_TRUE(check.misses.empty()) << Lines(check.misses);
  EXPECT_EQ(model.Scrolls(), 0);
  EXPECT_EQ(model.BlinkingCells(), 0);
  // The title's fade came as palette entries, frame by frame.
  EXPECT_GE(check.matched, 50) << Lines(check.undrawn);
  EXPECT_GE(check.midFade, 40);
  s->Type(e2e::kUp + e2e::kEnter);
  s->WaitExit(kTimeoutMs);
}

// The loader's whole run: every frame that changes the look, mid-fade ones
// and those of its two fonts among them, one of the card's states in order.
TEST(CtermPicture, LoaderFramesMidFadeDotForDot) {
  doortest::Board b;
  const doortest::CardStates card(loader::LoaderMain, b.dir.path.string());
  ASSERT_GT(card.Count(), 100);
  auto s = CtermCaller(b, LOADER_BINARY);
  const int status = s->WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  KeepBytes("loader_door_output", s->Output());
  FrameCheck check(card, "loader");
  cterm::Model model;
  model.beforeLookChange = std::ref(check);
  // Up to the way out, where the terminal gets its autowrap back and the
  // cursor goes below the signature for the board's next lines.
  const std::string& out = s->Output();
  const std::size_t wayOut = out.rfind("\x1b]104\x1b\\");
  ASSERT_NE(wayOut, std::string::npos) << "the palette was not given back";
  model.Feed(out.substr(0, wayOut));
  EXPECT_EQ(model.Scrolls(), 0);
  model.Feed(out.substr(wayOut));
  EXPECT_TRUE(check.misses.empty()) << check.misses.size() << " of " << check.frames << " frames:\n"
                                    << Lines(check.misses) << "see " << ARTIFACT_DIR;
  EXPECT_GE(check.matched, 12) << Lines(check.undrawn);
  EXPECT_GE(check.midFade, 10);
  EXPECT_GE(check.fontsSeen, 2);
}

}  // namespace
