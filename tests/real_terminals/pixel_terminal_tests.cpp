// Both programs in real terminals that show pictures, on an X server of the
// test's own: kitty (its graphics protocol), xterm as a VT340 (sixels),
// Konsole (kitty's protocol without its frame edits) and mlterm (sixels whose
// unset pixels it paints). The host finds out by itself what each shows. Screenshots of the
// terminal's window at known moments must match the renderer's picture of
// the card in the same state, scaled to the terminal's cells the same way;
// keys typed with xdotool fill a form whose file must be byte-exact; once a
// program has ended, no picture of the card is left on the screen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appgen/appgen.h"
#include "appgen/tests/application_files.h"
#include "loader/loader.h"
#include "tests/real_terminals/card_pictures.h"
#include "tests/real_terminals/processes.h"
#include "tests/real_terminals/x_server.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace real_terminals;

constexpr int kTimeoutMs = 60000;
// Sixel registers hold percent; the rest is exact.
constexpr int kTolerance = 3;

enum class Term { kKitty, kXterm, kKonsole, kMlterm };

struct Terminal {
  pid_t pid = -1;
  Window window;
  int cellWidth = 0, cellHeight = 0;
  // Where the cells start in the window: after Konsole's and mlterm's
  // margins and bars, found before the program starts.
  bool locate = false;
  int x = -1, y = -1;
};

std::string TermName(Term t) {
  switch (t) {
    case Term::kKitty: return "kitty";
    case Term::kXterm: return "xterm";
    case Term::kKonsole: return "konsole";
    case Term::kMlterm: return "mlterm";
  }
  return "";
}
void PrintTo(Term t, std::ostream* os) { *os << TermName(t); }

fs::path ArtifactFolder() {
  const fs::path folder = fs::path(ARTIFACT_DIR);
  fs::create_directories(folder);
  return folder;
}

// Where the cells start in a window with margins or bars: the top left of
// the magenta cell the script put there.
void Locate(const Image& shot, Terminal& t) {
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) == 0xFF00FF) {
        t.x = x;
        t.y = y;
        return;
      }
}

Image Crop(const Image& shot, int left, int top) {
  Image out;
  if (left < 0 || top < 0 || left >= shot.width || top >= shot.height) return out;
  out.width = shot.width - left;
  out.height = shot.height - top;
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t* from = &shot.rgb[(static_cast<std::size_t>(top + y) * shot.width + left) * 3];
    out.rgb.insert(out.rgb.end(), from, from + static_cast<std::size_t>(out.width) * 3);
  }
  return out;
}

// The program in the terminal, in `dir`, once Go is called (the pictures to
// compare with are made for the window's cells first); the window stays
// after it ends so that what it left can be looked at.
// `rows`: the window's height in cells (0: kitty's 25, xterm's 26).
Terminal Open(const XServer& x, Term term, const std::string& program, const fs::path& dir, int rows = 0) {
  if (rows == 0) rows = term == Term::kKitty ? 25 : 26;
  const std::string title = "kavren pixels " + TermName(term) + " " + std::to_string(::getpid());
  const std::string command = "cd '" + dir.string() + "' && while [ ! -e go ]; do sleep 0.05; done; '" + program +
                              "'; echo; exec sleep 600";
  // The host must find out by itself: no setting, no multiplexer around it.
  Environment env = {"DISPLAY=" + x.Display(), "KAVREN_GRAPHICS", "TMUX", "STY", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  std::vector<std::string> argv;
  if (term == Term::kKitty) {
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");  // no GPU here: Mesa's software OpenGL
    argv = {"/usr/bin/kitty", "--config", "NONE", "--title", title, "-o", "font_family=DejaVu Sans Mono",
            "-o", "font_size=11", "-o", "initial_window_width=80c", "-o", "initial_window_height=" + std::to_string(rows) + "c",
            "-o", "remember_window_size=no", "-o", "window_padding_width=0", "-o", "placement_strategy=top-left",
            "/bin/sh", "-c", command};
  } else {
    argv = {"/usr/bin/xterm", "-ti", "vt340", "-T", title, "-fa", "DejaVu Sans Mono", "-fs", "11",
            "-geometry", "80x" + std::to_string(rows) + "+0+0", "-bw", "0", "-b", "0", "+sb", "-e", "/bin/sh", "-c", command};
  }
  Terminal t;
  if (term == Term::kKonsole || term == Term::kMlterm) {
    // The terminal tells its cell's size itself (CSI 16 t), before the program
    // starts, to a script that writes it down; a magenta cell at the top left
    // then shows where the cells start.
    std::ofstream(dir / "run.sh") << "stty raw -echo\nprintf '\\033[16t'\nIFS= read -r -d t -t 10 reply\n"
                                     "stty sane\nprintf '\\033[H\\033[2J\\033[48;2;255;0;255m \\033[0m'\n"
                                     "printf '%s\\n' \"${reply#*[}\" > '" << (dir / "cell").string() << "'\n"
                                  << command << "\n";
    const std::string script = (dir / "run.sh").string();
    if (term == Term::kKonsole) {
      env.push_back("QT_QPA_PLATFORM=xcb");
      argv = {"/usr/bin/dbus-run-session", "--", "/usr/bin/konsole", "--separate", "--nofork", "--hide-menubar",
              "--hide-tabbar", "-p", "ScrollBarPosition=2", "-e", "/bin/bash", script};
    } else {
      argv = {"/usr/bin/mlterm", "--sb=false", "-T", title, "-g", "80x26+0+0", "-e", "/bin/bash", script};
    }
    t.locate = true;
  }
  t.pid = Start(argv, env, (dir / (TermName(term) + ".out")).string());
  t.window = FindWindow(x, term == Term::kKonsole ? "class:konsole" : title, kTimeoutMs);
  if (t.window.id.empty()) return t;
  if (t.locate) {
    std::string cell;
    for (const long long end = NowMs() + kTimeoutMs; cell.empty() && NowMs() < end; ::usleep(50'000)) {
      std::ifstream in(dir / "cell");
      std::getline(in, cell);
    }
    int kind = 0;
    if (std::sscanf(cell.c_str(), "%d;%d;%d", &kind, &t.cellHeight, &t.cellWidth) != 3 || kind != 6)
      t.cellWidth = t.cellHeight = 0;
    for (const long long end = NowMs() + kTimeoutMs; t.x < 0 && NowMs() < end; ::usleep(100'000))
      Locate(Screenshot(x, t.window, (dir / "locate.png").string()), t);
  } else {
    t.cellWidth = t.window.width / 80;
    t.cellHeight = t.window.height / rows;
    t.x = t.y = 0;
  }
  return t;
}

// Screenshots until one matches a picture of `candidates` (scaled); the
// index of that picture, or -1 when none came within the time.
int WaitForAnyOf(const XServer& x, Terminal& t, const std::vector<Image>& candidates, const fs::path& png,
                 int timeoutMs = kTimeoutMs) {
  const long long end = NowMs() + timeoutMs;
  do {
    const Image shot = Crop(Screenshot(x, t.window, png.string()), t.x, t.y);
    const long allowed = static_cast<long>(t.window.width) * t.window.height / 1000;
    for (std::size_t i = 0; i < candidates.size(); ++i)
      if (!shot.rgb.empty() && Differing(shot, candidates[i], kTolerance, allowed) <= allowed)
        return static_cast<int>(i);
    ::usleep(100'000);
  } while (NowMs() < end);
  return -1;
}

void Go(const fs::path& dir) { std::ofstream(dir / "go").put('\n'); }

std::vector<Image> Scaled(const std::vector<CardPicture>& pictures, const Terminal& t) {
  std::vector<Image> out;
  for (const CardPicture& p : pictures) out.push_back(ScaleToCells(p, t.cellWidth, t.cellHeight));
  return out;
}

void SaveExpected(const Image& want, const fs::path& png) {
  // Written as PPM and turned into PNG by ImageMagick, for a person to compare.
  const fs::path ppm = fs::path(png).replace_extension(".ppm");
  std::ofstream out(ppm, std::ios::binary);
  out << "P6\n" << want.width << " " << want.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(want.rgb.data()), static_cast<std::streamsize>(want.rgb.size()));
  out.close();
  RunForOutput({"/usr/bin/convert", ppm.string(), png.string()});
  fs::remove(ppm);
}

// Keys as a person types them: the pointer over the window (the X server's
// focus follows it), then xdotool's keys.
struct Key {
  std::string xdotool;  // a key name, or text to type when `text`
  bool text;
  std::vector<std::uint8_t> codes;  // what the card's keyboard gets for it
};
Key Text(const std::string& s) { return {s, true, std::vector<std::uint8_t>(s.begin(), s.end())}; }
const Key kReturn{"Return", false, {13}}, kBackspace{"BackSpace", false, {8}}, kTab{"Tab", false, {9}},
    kDown{"Down", false, {0, 80}}, kSpace{"space", false, {32}};

std::vector<std::uint8_t> Codes(const std::vector<Key>& keys) {
  std::vector<std::uint8_t> out;
  for (const Key& k : keys) out.insert(out.end(), k.codes.begin(), k.codes.end());
  return out;
}

void Type(const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    int status = -1;
    if (k.text) {
      RunForOutput({"/usr/bin/env", "LC_ALL=C.UTF-8", "/usr/bin/xdotool", "type", "--delay", "30", k.xdotool}, &status);
    } else {
      RunForOutput({"/usr/bin/xdotool", "key", "--delay", "30", k.xdotool}, &status);
    }
    ASSERT_EQ(status, 0) << "xdotool " << k.xdotool;
  }
}

class PixelTerminal : public testing::TestWithParam<Term> {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XServer>();
    ::setenv("DISPLAY", x_->Display().c_str(), 1);  // for xdotool
  }
  void TearDown() override {
    if (terminal_.pid > 0) Stop(terminal_.pid);
  }
  fs::path Png(const std::string& what) const {
    return ArtifactFolder() / ("pixels_" + TermName(GetParam()) + "_" + what + ".png");
  }
  // Waits for one of `pictures`; on failure the expected picture is saved
  // beside the screenshot.
  int Expect(const std::vector<CardPicture>& pictures, const std::string& what) {
    const std::vector<Image> scaled = Scaled(pictures, terminal_);
    const int got = WaitForAnyOf(*x_, terminal_, scaled, Png(what));
    if (got < 0) SaveExpected(scaled.front(), Png(what + "_expected"));
    return got;
  }

  std::unique_ptr<XServer> x_;
  Terminal terminal_;
};

TEST_P(PixelTerminal, AppgenLoadingMenuAndATypedFormInTheCardsOwnFonts) {
  testsupport::TempDir dir, cardDir;
  // Down and Enter: the distro form. Three answers typed, the third half
  // way; then the rest, the form's "press a key", the thank-you page's, and
  // from the menu the exit item.
  const std::vector<std::vector<Key>> stages = {
      {kDown, kReturn},
      {Text("Sysop"), kReturn, Text("4"), kReturn, Text("Bor")},
      {kBackspace, Text("ard %n"), kReturn, Text("Turku/FI"), kReturn, kReturn, kReturn, kReturn, Text("555"),
       kReturn, Text("999"), kReturn, Text("0000"), kReturn, Text("bbs@x"), kReturn, Text("none"), kReturn,
       Text("2 yrs"), kReturn, Text("2 gig"), kReturn, Text("28800"), kReturn, kTab, kReturn, kReturn, Text("bye"),
       kReturn},
      {kSpace},
      {kSpace},
      {kDown, kDown, kDown, kReturn},
  };
  std::vector<std::vector<std::uint8_t>> codes;
  for (const auto& s : stages) codes.push_back(Codes(s));
  // The loading line's six pauses in the group's font, and the first 40 of
  // the 62 steps of its fade-out, where it still shows plainly.
  const CardRun card = RunOnCard(appgen::StartupSequence, codes, 6 + 40, cardDir.path.string());
  ASSERT_EQ(card.atKeyWaits.size(), stages.size());

  terminal_ = Open(*x_, GetParam(), APPGEN_BINARY, dir.path);
  ASSERT_FALSE(terminal_.window.id.empty()) << "no window";
  ASSERT_GE(terminal_.cellWidth, 6);
  ASSERT_GE(terminal_.cellHeight, 12);
  ASSERT_GE(terminal_.x, 0) << "where the cells start in the window";
  const std::vector<Image> loading = Scaled(card.atWaits, terminal_);
  Go(dir.path);
  EXPECT_GE(WaitForAnyOf(*x_, terminal_, loading, Png("loading")), 0) << "the loading text in appgen's font";
  EXPECT_GE(Expect(card.atKeyWaits[0], "menu"), 0) << "the menu";
  RunForOutput({"/usr/bin/xdotool", "mousemove", "--sync", "40", "40"});
  for (std::size_t i = 0; i < stages.size(); ++i) {
    Type(stages[i]);
    if (i + 1 == stages.size()) break;
    const std::string what = i == 1 ? "form_typed" : "key_wait_" + std::to_string(i + 1);
    ASSERT_GE(Expect(card.atKeyWaits[i + 1], what), 0) << "key wait " << i + 1;
    if (i == 2) {
      std::ifstream in(dir.path / "kvrn_ds.APP", std::ios::binary);
      const std::string file{std::istreambuf_iterator<char>(in), {}};
      EXPECT_EQ(file, appgen_files::kDistroFile);
    }
  }
  // Ended: the credits are left as text, no picture of the card over them.
  std::vector<CardPicture> all = card.atWaits;
  for (const auto& k : card.atKeyWaits) all.insert(all.end(), k.begin(), k.end());
  const std::vector<Image> scaled = Scaled(all, terminal_);
  bool gone = false;
  const long long end = NowMs() + kTimeoutMs;
  while (!gone && NowMs() < end) {
    ::usleep(300'000);
    gone = WaitForAnyOf(*x_, terminal_, scaled, Png("after_exit"), 0) < 0;
  }
  EXPECT_TRUE(gone) << "a picture of the card is still on the screen";
}

TEST_P(PixelTerminal, LoaderRunsInPixelsAndLeavesItsSignatureAsText) {
  testsupport::TempDir dir, cardDir;
  const CardRun card = RunOnCard(loader::LoaderMain, {}, 0, cardDir.path.string());
  ASSERT_GT(card.atWaits.size(), 100u);
  terminal_ = Open(*x_, GetParam(), LOADER_BINARY, dir.path);
  ASSERT_FALSE(terminal_.window.id.empty()) << "no window";
  ASSERT_GE(terminal_.cellWidth, 6);
  ASSERT_GE(terminal_.x, 0) << "where the cells start in the window";
  const std::vector<Image> scaled = Scaled(card.atWaits, terminal_);
  Go(dir.path);
  // Screenshots through the run: every one of them a state the card shows.
  std::vector<int> matched;
  const long long end = NowMs() + kTimeoutMs;
  while (matched.size() < 6 && NowMs() < end) {
    const int i = WaitForAnyOf(*x_, terminal_, scaled, Png("loader_" + std::to_string(matched.size())), 5000);
    if (i >= 0 && (matched.empty() || matched.back() != i)) matched.push_back(i);
  }
  EXPECT_GE(matched.size(), 4u) << "screenshots of the run that match a state of the card";
  // The end: the signature as text, the pictures gone.
  bool gone = false;
  const long long until = NowMs() + kTimeoutMs;
  while (!gone && NowMs() < until) {
    ::usleep(300'000);
    gone = WaitForAnyOf(*x_, terminal_, scaled, Png("loader_end"), 0) < 0;
  }
  EXPECT_TRUE(gone) << "a picture of the card is still on the screen";
}

// A terminal of 80x24 (xterm's first size) shows the picture scaled whole to
// the largest 4:3 its cells hold, from the top left (sixels above the last
// row, which xterm paints only a few pixels of); made 80x25 or more it
// shows the picture over the card's cells again, and 80x24 once more the
// scaled one. Keys typed meanwhile count.
class PixelTerminalFewerRows : public PixelTerminal {};

TEST_P(PixelTerminalFewerRows, EightyByTwentyFourShowsTheWholePictureScaled43) {
  testsupport::TempDir dir, cardDir;
  const bool sixel = GetParam() == Term::kXterm;
  const CardRun card = RunOnCard(appgen::StartupSequence, {{0, 80}}, 1, cardDir.path.string());
  ASSERT_GE(card.atKeyWaits.size(), 2u);
  terminal_ = Open(*x_, GetParam(), APPGEN_BINARY, dir.path, 24);
  ASSERT_FALSE(terminal_.window.id.empty()) << "no window";
  ASSERT_GE(terminal_.cellWidth, 6);
  ASSERT_GE(terminal_.cellHeight, 12);
  const int cw = terminal_.cellWidth, ch = terminal_.cellHeight;
  // The rows the picture may take, and the largest 4:3 in them.
  const int areaWidth = 80 * cw, areaHeight = (sixel ? 23 : 24) * ch;
  const int height = std::min(areaHeight, areaWidth * 3 / 4), width = height * 4 / 3;
  const int canvasWidth = (width + cw - 1) / cw * cw, canvasHeight = (height + ch - 1) / ch * ch;
  auto fitted = [&](const std::vector<CardPicture>& pictures) {
    std::vector<Image> out;
    for (const CardPicture& p : pictures) out.push_back(ScaleWhole(p, width, height, canvasWidth, canvasHeight));
    return out;
  };
  auto expect = [&](const std::vector<Image>& want, const std::string& what) {
    const int got = WaitForAnyOf(*x_, terminal_, want, Png(what));
    if (got < 0) SaveExpected(want.front(), Png(what + "_expected"));
    return got >= 0;
  };
  auto resize = [&](int rows) {
    int status = -1;
    RunForOutput({"/usr/bin/xdotool", "windowsize", "--sync", terminal_.window.id, std::to_string(80 * cw),
                  std::to_string(rows * ch)}, &status);
    EXPECT_EQ(status, 0) << "xdotool windowsize";
    terminal_.window.width = 80 * cw;  // the screenshots' size
    terminal_.window.height = rows * ch;
  };
  Go(dir.path);
  EXPECT_TRUE(expect(fitted(card.atKeyWaits[0]), "rows24_menu")) << "the menu scaled to 80x24, 4:3";
  resize(sixel ? 26 : 25);
  EXPECT_TRUE(expect(Scaled(card.atKeyWaits[0], terminal_), "rows25_menu")) << "the menu over the card's cells";
  RunForOutput({"/usr/bin/xdotool", "mousemove", "--sync", "40", "40"});
  Type({kDown});
  EXPECT_TRUE(expect(Scaled(card.atKeyWaits[1], terminal_), "rows25_down")) << "Down moved the highlight";
  resize(24);
  EXPECT_TRUE(expect(fitted(card.atKeyWaits[1]), "rows24_again")) << "scaled again at 80x24";
}

INSTANTIATE_TEST_SUITE_P(Terminals, PixelTerminalFewerRows, testing::Values(Term::kKitty, Term::kXterm),
                         [](const auto& info) { return TermName(info.param); });

INSTANTIATE_TEST_SUITE_P(Terminals, PixelTerminal,
                         testing::Values(Term::kKitty, Term::kXterm, Term::kKonsole, Term::kMlterm),
                         [](const auto& info) { return TermName(info.param); });

}  // namespace
