// The cursor where the card shows it, an underline in that cell's attribute
// colour, in text at appgen's menu, in terminals whose own cursors differ:
// xfce4-terminal (VTE) draws it in the foreground of the cell under it,
// rxvt-unicode in its own default foreground, zutty as a steady block. It
// must show lit, and as an underline, in one of the screenshots of a second
// of its blinking.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appgen/appgen.h"
#include "display/runtime.h"
#include "headless/headless_host.h"
#include "tests/e2e_appgen/e2e.h"
#include "tests/pty/pty_harness.h"
#include "tests/real_terminals/processes.h"
#include "tests/real_terminals/x_server.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace real_terminals;

constexpr int kTimeoutMs = 60000;

struct AtMenu {
  int column = -1, row = -1;  // the card's cursor
};

AtMenu CardAtTheMenu() {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  AtMenu at;
  host.onKeyWanted = [&] {
    if (at.row >= 0) return;
    at.column = pc.CursorColumn();
    at.row = pc.CursorRow();
  };
  try {
    dos::RunProgram(pc, host, appgen::StartupSequence);
  } catch (const headless::NoMoreKeys&) {
  }
  return at;
}

// The magenta cell the script draws at the top left: where the cells start
// and how big one is.
struct Cells {
  int x = -1, y = -1, width = 0, height = 0;
};

Cells FindMagentaCell(const Image& shot) {
  Cells c;
  for (int y = 0; y < shot.height && c.x < 0; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) == 0xFF00FF) {
        c.x = x;
        c.y = y;
        break;
      }
  if (c.x < 0) return c;
  while (c.x + c.width < shot.width && shot.At(c.x + c.width, c.y) == 0xFF00FF) ++c.width;
  while (c.y + c.height < shot.height && shot.At(c.x, c.y + c.height) == 0xFF00FF) ++c.height;
  return c;
}

// Pixels brighter than mid-grey in `height` rows of the cell from its top.
int LitPixels(const Image& shot, const Cells& cells, int column, int row, int height) {
  int lit = 0;
  const int top = cells.y + row * cells.height;
  for (int y = top; y < top + height && y < shot.height; ++y)
    for (int x = cells.x + column * cells.width; x < cells.x + (column + 1) * cells.width && x < shot.width; ++x) {
      const std::uint32_t p = shot.At(x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 3 * 128) ++lit;
    }
  return lit;
}

// Whether script(1)'s copy of appgen's output, as a terminal shows it,
// reaches the menu within `timeoutMs`.
bool MenuInTypescript(const fs::path& typescript, int timeoutMs) {
  pty::VirtualTerminal screen;
  std::size_t fed = 0;
  bool header = true;  // script's own first line, "Script started on ..."
  for (const long long end = NowMs() + timeoutMs; NowMs() < end; ::usleep(100'000)) {
    std::ifstream in(typescript, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() <= fed) continue;
    std::string more = bytes.substr(fed);
    fed = bytes.size();
    if (header) {
      const std::size_t line = more.find('\n');
      if (line == std::string::npos) {
        fed -= more.size();
        continue;
      }
      more.erase(0, line + 1);
      header = false;
    }
    screen.Feed(more);
    if (e2e::MenuShown(screen)) return true;
  }
  return false;
}

struct TerminalCase {
  const char* name;
  // The terminal's command line running `script` in a window titled `title`
  // of 80x25 cells.
  std::vector<std::string> (*command)(const std::string& title, const std::string& script);
  bool focused;  // given the keyboard focus, as a user's window has it (no window manager does it)
};

const TerminalCase kTerminals[] = {
    {"xfce4_terminal",
     [](const std::string& title, const std::string& script) {
       return std::vector<std::string>{"/usr/bin/xfce4-terminal", "--disable-server", "--geometry=80x25+0+0",
                                       "--hide-menubar", "--hide-toolbar", "--hide-scrollbar", "-T", title,
                                       "-x", "/bin/bash", script};
     },
     false},
    // Its underline cursor is drawn in its default foreground, black.
    {"urxvt",
     [](const std::string& title, const std::string& script) {
       return std::vector<std::string>{"/usr/bin/urxvt", "-geometry", "80x25+0+0", "+sb", "-title", title,
                                       "-e", "/bin/bash", script};
     },
     true},
    // No DECSCUSR: its own cursor is a steady block.
    {"zutty",
     [](const std::string& title, const std::string& script) {
       return std::vector<std::string>{"/usr/bin/zutty", "-quiet", "-font", "DejaVuSansMono", "-geometry", "80x25",
                                       "-title", title, "-e", "/bin/bash", script};
     },
     true},
};

class TerminalCursor : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalCursor, AnUnderlineLitAtTheMenu) {
  const TerminalCase& terminal = GetParam();
  const AtMenu card = CardAtTheMenu();
  ASSERT_GE(card.row, 0);
  XServer x;
  testsupport::TempDir dir;
  const std::string title = "kavren cursor " + std::to_string(::getpid());
  // script(1) between the terminal and appgen passes every byte both ways
  // and keeps a copy, which tells the test when the menu is drawn.
  const fs::path typescript = dir.path / "typescript";
  std::ofstream(dir.path / "run.sh") << "printf '\\033[H\\033[2J\\033[48;2;255;0;255m \\033[0m'\n"
                                     << "cd '" << dir.path.string() << "' && while [ ! -e go ]; do sleep 0.05; done\n"
                                     << "/usr/bin/script -q -f -c \"'" << APPGEN_BINARY << "'\" '"
                                     << typescript.string() << "'\nexec sleep 600\n";
  const pid_t pid = Start(terminal.command(title, (dir.path / "run.sh").string()),
                          {"DISPLAY=" + x.Display(), "KAVREN_GRAPHICS", "TMUX", "STY", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                          (dir.path / "terminal.out").string());
  const Window w = FindWindow(x, title, kTimeoutMs);
  ASSERT_FALSE(w.id.empty()) << "no window; it said: "
                             << std::string(std::istreambuf_iterator<char>(std::ifstream(dir.path / "terminal.out").rdbuf()), {});
  if (terminal.focused) RunForOutput({"/usr/bin/xdotool", "windowfocus", "--sync", w.id}, nullptr, kTimeoutMs);
  Cells cells;
  for (const long long end = NowMs() + kTimeoutMs; cells.x < 0 && NowMs() < end; ::usleep(100'000))
    cells = FindMagentaCell(Screenshot(x, w, (dir.path / "start.png").string()));
  ASSERT_GE(cells.x, 0) << "where the cells start in the window";
  ASSERT_GE(cells.width, 5);
  std::ofstream(dir.path / "go").put('\n');
  ASSERT_TRUE(MenuInTypescript(typescript, kTimeoutMs)) << "appgen's menu, in what it sent the terminal";
  // At the menu the cursor blinks on a blank cell and nothing else draws
  // there; the terminal shows it lit within a blink once it has drawn what it
  // was sent, which a busy machine may delay.
  const fs::path png = fs::path(ARTIFACT_DIR) / (std::string("cursor_") + terminal.name + "_menu.png");
  fs::create_directories(png.parent_path());
  int most = 0, upper = 0;
  for (const long long end = NowMs() + kTimeoutMs; NowMs() < end; ::usleep(120'000)) {
    const Image shot = Screenshot(x, w, png.string());
    const int lit = LitPixels(shot, cells, card.column, card.row, cells.height);
    most = std::max(most, lit);
    // The upper half lit is a block over the blank cell, where the card
    // shows an underline.
    upper = std::max(upper, LitPixels(shot, cells, card.column, card.row, cells.height / 2));
    if (lit >= cells.width) break;  // an underline at least a cell wide
  }
  EXPECT_GE(most, cells.width) << "the cursor at column " << card.column + 1 << ", row " << card.row + 1
                               << " is not lit";
  EXPECT_EQ(upper, 0) << "the cursor at column " << card.column + 1 << ", row " << card.row + 1
                      << " is no underline";
  Stop(pid);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalCursor, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
