// appgen in xterm, a terminal emulator no one here wrote, on an X server of
// the test's own, with a TrueType font whose full block does not fill the
// cell. A screenshot of the title, taken while the title is on screen, must
// show every full block (DBh) of it as one solid colour, every pixel.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "appgen_assets.h"
#include "tests/pty/pty_harness.h"
#include "tests/real_terminals/processes.h"
#include "tests/real_terminals/x_server.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace real_terminals;

constexpr int kTimeoutMs = 30000;
constexpr int kColumns = 80, kRows = 25;
const char kTitle[] = "kavren appgen under test";

// Follows xterm's log of what the program sent, through a terminal emulator,
// to know what xterm is showing.
class LogReader {
 public:
  explicit LogReader(fs::path path) : path_(std::move(path)) {}
  bool WaitFor(const std::function<bool(const pty::VirtualTerminal&)>& done, int timeoutMs) {
    const long long end = NowMs() + timeoutMs;
    for (;;) {
      std::ifstream in(path_, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(read_));
      std::ostringstream more;
      more << in.rdbuf();
      read_ += more.str().size();
      vt_.Feed(more.str());
      if (done(vt_)) return true;
      if (NowMs() >= end) return false;
      ::usleep(20'000);
    }
  }
  const pty::VirtualTerminal& Screen() const { return vt_; }

 private:
  fs::path path_;
  std::size_t read_ = 0;
  pty::VirtualTerminal vt_{kColumns, kRows};
};

fs::path ArtifactFolder() {
  const fs::path folder = fs::path(ARTIFACT_DIR);
  fs::create_directories(folder);
  return folder;
}

// xterm as it comes (TERM=xterm) told of 24-bit colour, and xterm set up as a
// 256-colour terminal.
struct XtermSetUp {
  const char* name;
  const char* term;
  const char* colorterm;  // "COLORTERM" alone: unset
};

void PrintTo(const XtermSetUp& s, std::ostream* os) { *os << s.name; }

class Xterm : public testing::TestWithParam<XtermSetUp> {};

TEST_P(Xterm, TitleFullBlocksAreSolidEveryPixel) {
  const XtermSetUp& setUp = GetParam();
  XServer x;
  const testsupport::TempDir folder;
  const fs::path dir = folder.path;
  const fs::path log = dir / "sent.log";
  const pid_t xterm = Start({"/usr/bin/xterm", "-display", x.Display(), "-T", kTitle, "-tn", setUp.term, "-fa",
                             "DejaVu Sans Mono", "-fs", "12", "-geometry", "80x25+0+0", "-bw", "0", "-b", "0", "+sb",
                             "-l", "-lf", log.string(), "-e", APPGEN_BINARY},
                            {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", setUp.colorterm}, (dir / "xterm.out").string());
  const Window window = FindWindow(x, kTitle, kTimeoutMs);
  ASSERT_FALSE(window.id.empty()) << "no xterm window";
  ASSERT_EQ(window.width % kColumns, 0) << window.width;
  ASSERT_EQ(window.height % kRows, 0) << window.height;
  const int cellWidth = window.width / kColumns, cellHeight = window.height / kRows;

  // The title is faded in when the cursor goes to column 13 of row 24 for
  // the two seconds' pause; the program is held there for the screenshot.
  LogReader sent(log);
  const bool titleShown = sent.WaitFor(
      [](const pty::VirtualTerminal& t) {
        return t.Contains("cOded by") && t.CursorRow() == 23 && t.CursorColumn() == 12;
      },
      kTimeoutMs);
  std::vector<pid_t> program = ChildrenOf(xterm);
  for (pid_t p : program) ::kill(p, SIGSTOP);
  ASSERT_TRUE(titleShown) << sent.Screen().Text(18);
  ASSERT_EQ(program.size(), 1u);

  // xterm draws what it has read; two screenshots alike show it has done so.
  const fs::path png = ArtifactFolder() / ("xterm_title_" + std::string(setUp.name) + ".png");
  Image shot = Screenshot(x, window, png.string());
  for (int tries = 0; tries < 50; ++tries) {
    ::usleep(100'000);
    const Image again = Screenshot(x, window, png.string());
    if (!again.rgb.empty() && again == shot) break;
    shot = again;
  }
  ASSERT_EQ(shot.width, window.width) << "no screenshot";

  // Each full block's cell, pixel by pixel, against its top left pixel; one
  // drawn in a colour other than black must not come out black.
  int blocks = 0, broken = 0;
  std::string where;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int cell = row * kColumns + column;
      if (appgen::titleScreen.bytes[cell * 2] != 0xDB) continue;
      if (row == 23 && column == 12) continue;  // under xterm's own cursor
      ++blocks;
      const std::uint32_t colour = shot.At(column * cellWidth, row * cellHeight);
      bool solid = colour != 0 || (appgen::titleScreen.bytes[cell * 2 + 1] & 0x0F) == 0;
      for (int y = 0; y < cellHeight; ++y) {
        for (int dx = 0; dx < cellWidth; ++dx) {
          solid = solid && shot.At(column * cellWidth + dx, row * cellHeight + y) == colour;
        }
      }
      if (solid) continue;
      ++broken;
      if (where.size() < 300) where += " " + std::to_string(column + 1) + "," + std::to_string(row + 1);
    }
  }
  EXPECT_GT(blocks, 0);
  EXPECT_EQ(broken, 0) << broken << " of " << blocks << " full blocks not one solid colour, at" << where << " (see "
                       << png.string() << ")";

  for (pid_t p : program) ::kill(p, SIGCONT);
  Stop(xterm);
  for (pid_t p : program) ::kill(p, SIGKILL);  // gone already with its terminal, normally
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(SetUps, Xterm,
                         testing::Values(XtermSetUp{"truecolor", "xterm", "COLORTERM=truecolor"},
                                         XtermSetUp{"256colour", "xterm-256color", "COLORTERM"}),
                         testsupport::CaseName{});

}  // namespace
