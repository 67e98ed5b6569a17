// The cursor where the card shows it, an underline in that cell's attribute
// colour, in text at appgen's menu, in terminals whose own cursors differ:
// xfce4-terminal (VTE) draws it in the foreground of the cell under it,
// rxvt-unicode in its own default foreground, zutty as a steady block. It
// must show lit, and as an underline, in one of the screenshots of a second
// of its blinking. Where the host draws it as an underlined cell (urxvt,
// zutty) that cell must also be seen dark, at the menu and in a form's
// field, and once the program has been ended no underline is left there.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appgen/appgen.h"
#include "dos/runtime.h"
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
// Dark grey (85 of 255) is lit; the black background is not.
constexpr int kDarkGreyAbove = 40;

struct CursorAt {
  int column = -1, row = -1;  // the card's cursor
  bool blank = false;         // on a blank cell (the menu's), where nothing but it draws
};

// Where the card's cursor is at appgen's first two key waits: the menu, and
// after Enter the artist form's first field.
std::vector<CursorAt> CardAtKeyWaits() {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  const testsupport::TempDir dir;  // the form's file goes there
  host.workingDirectory = dir.path.string();
  std::vector<CursorAt> at;
  host.onKeyWanted = [&] {
    if (at.size() >= 2) return;
    at.push_back({pc.CursorColumn(), pc.CursorRow(), pc.CharAt(pc.CursorColumn() + 1, pc.CursorRow() + 1) == ' '});
    if (at.size() == 1) pc.keyboard().Push(13);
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

// Pixels brighter than `above` (of 255, the three channels' mean) in
// `height` rows of the cell from its row `top`.
int LitPixels(const Image& shot, const Cells& cells, int column, int row, int height, int top = 0, int above = 128) {
  int lit = 0;
  const int y0 = cells.y + row * cells.height + top;
  for (int y = y0; y < y0 + height && y < shot.height; ++y)
    for (int x = cells.x + column * cells.width; x < cells.x + (column + 1) * cells.width && x < shot.width; ++x) {
      const std::uint32_t p = shot.At(x, y);
      if (static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) > 3 * above) ++lit;
    }
  return lit;
}

// Rows of the cell's lower half lit across (all but a pixel of) its width:
// an underline, where a glyph's dot or stroke is not.
int UnderlineRows(const Image& shot, const Cells& cells, int column, int row, int above) {
  int rows = 0;
  for (int y = cells.height / 2; y < cells.height; ++y)
    if (LitPixels(shot, cells, column, row, 1, y, above) >= cells.width - 1) ++rows;
  return rows;
}

// A process as /proc tells it: running (not ended, not a zombie), and its
// parent.
struct ProcessState {
  bool running = false;
  pid_t parent = 0;
  char state = 0;  // as /proc has it: R, S, T, Z ...
};
ProcessState StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  ProcessState p;
  char state = 0;
  if (close == std::string::npos || std::sscanf(line.c_str() + close + 1, " %c %d", &state, &p.parent) != 2) return {};
  p.running = state != 'Z' && state != 'X';
  p.state = state;
  return p;
}

// Whether script(1)'s copy of appgen's output, as a terminal shows it,
// comes to what `shows` looks for within `timeoutMs`.
template <typename Shows>
bool InTypescript(const fs::path& typescript, Shows shows, int timeoutMs) {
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
    if (shows(screen)) return true;
  }
  return false;
}

struct TerminalCase {
  const char* name;
  // The terminal's command line running `script` in a window titled `title`
  // of 80x25 cells (80x26 where the program is ended by a signal, whose
  // prompt goes below the picture).
  std::vector<std::string> (*command)(const std::string& title, const std::string& script);
  bool focused;  // given the keyboard focus, as a user's window has it (no window manager does it)
  bool underlinedCell;  // the host draws the cursor as an underlined cell and blinks it
};

const TerminalCase kTerminals[] = {
    {"xfce4_terminal",
     [](const std::string& title, const std::string& script) {
       return std::vector<std::string>{"/usr/bin/xfce4-terminal", "--disable-server", "--geometry=80x25+0+0",
                                       "--hide-menubar", "--hide-toolbar", "--hide-scrollbar", "-T", title,
                                       "-x", "/bin/bash", script};
     },
     false, false},
    // Its underline cursor is drawn in its default foreground, black.
    {"urxvt",
     [](const std::string& title, const std::string& script) {
       return std::vector<std::string>{"/usr/bin/urxvt", "-geometry", "80x26+0+0", "+sb", "-title", title,
                                       "-e", "/bin/bash", script};
     },
     true, true},
    // No DECSCUSR: its own cursor is a steady block.
    {"zutty",
     [](const std::string& title, const std::string& script) {
       return std::vector<std::string>{"/usr/bin/zutty", "-quiet", "-font", "DejaVuSansMono", "-geometry", "80x26",
                                       "-title", title, "-e", "/bin/bash", script};
     },
     true, true},
};

// Screenshots of the cursor's cell until it has been seen lit (an underline
// across the cell in its lower half, nothing in its upper half) and, with
// `dark`, unlit after that; lit is brighter than `above`, since the card
// draws its cursor in the cell's foreground, dark grey in a form's field.
struct Seen {
  bool lit = false, dark = false;
  int upper = 0;
};
Seen WatchCursor(const XServer& x, const Window& w, const Cells& cells, const CursorAt& at, bool dark, int above,
                 const fs::path& png) {
  Seen seen;
  for (const long long end = NowMs() + kTimeoutMs; NowMs() < end; ::usleep(30'000)) {
    const Image shot = Screenshot(x, w, png.string());
    if (shot.rgb.empty()) continue;
    const int underline = UnderlineRows(shot, cells, at.column, at.row, above);
    // The upper half lit is a block over the cell, where the card shows an
    // underline.
    seen.upper = std::max(seen.upper, LitPixels(shot, cells, at.column, at.row, cells.height / 2, 0, above));
    if (underline == 0 && seen.lit) seen.dark = true;  // dark after lit: a blink
    if (underline > 0) seen.lit = true;
    if (seen.lit && (seen.dark || !dark)) break;
  }
  return seen;
}

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalCursor : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalCursor, AnUnderlineLitAtTheMenu) {
  const TerminalCase& terminal = GetParam();
  const std::vector<CursorAt> card = CardAtKeyWaits();
  ASSERT_EQ(card.size(), 2u);
  ASSERT_TRUE(card[0].blank) << "the cursor on a blank cell at the menu";
  XServer x;
  ::setenv("DISPLAY", x.Display().c_str(), 1);  // for xdotool
  testsupport::TempDir dir;
  const std::string title = "kavren cursor " + std::to_string(::getpid());
  // script(1) between the terminal and appgen passes every byte both ways
  // and keeps a copy, which tells the test when the menu is drawn; the
  // shell it starts writes down its pid, appgen's once it execs it. The
  // window has a row below the picture for the prompt left by a signal.
  const fs::path typescript = dir.path / "typescript";
  std::ofstream(dir.path / "run.sh") << "printf '\\033[H\\033[2J\\033[48;2;255;0;255m \\033[0m'\n"
                                     << "cd '" << dir.path.string() << "' && while [ ! -e go ]; do sleep 0.05; done\n"
                                     << "/usr/bin/script -q -f -c \"echo \\$\\$ > pid; exec '" << APPGEN_BINARY
                                     << "'\" '" << typescript.string() << "'\nexec sleep 600\n";
  const pid_t pid = Start(terminal.command(title, (dir.path / "run.sh").string()),
                          {"DISPLAY=" + x.Display(), "KAVREN_GRAPHICS", "TMUX", "STY", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                          (dir.path / "terminal.out").string());
  const Window w = FindWindow(x, title, kTimeoutMs);
  ASSERT_FALSE(w.id.empty()) << "no window; it said: "
                             << std::string(std::istreambuf_iterator<char>(std::ifstream(dir.path / "terminal.out").rdbuf()), {});
  if (terminal.focused) {
    int focused = -1;
    RunForOutput({"/usr/bin/xdotool", "windowfocus", "--sync", w.id}, &focused, kTimeoutMs);
    ASSERT_EQ(focused, 0) << "xdotool windowfocus";
  }
  Cells cells;
  for (const long long end = NowMs() + kTimeoutMs; cells.x < 0 && NowMs() < end; ::usleep(100'000))
    cells = FindMagentaCell(Screenshot(x, w, (dir.path / "start.png").string()));
  ASSERT_GE(cells.x, 0) << "where the cells start in the window";
  ASSERT_GE(cells.width, 5);
  std::ofstream(dir.path / "go").put('\n');
  ASSERT_TRUE(InTypescript(typescript, e2e::MenuShown, kTimeoutMs)) << "appgen's menu, in what it sent the terminal";
  // At the menu the cursor blinks on a blank cell and nothing else draws
  // there; the terminal shows it lit within a blink once it has drawn what it
  // was sent, which a busy machine may delay.
  const fs::path pictures = fs::path(ARTIFACT_DIR);
  fs::create_directories(pictures);
  const std::string prefix = std::string("cursor_") + terminal.name;
  const Seen menu = WatchCursor(x, w, cells, card[0], terminal.underlinedCell, 128, pictures / (prefix + "_menu.png"));
  const std::string where0 = "column " + std::to_string(card[0].column + 1) + ", row " + std::to_string(card[0].row + 1);
  EXPECT_TRUE(menu.lit) << "the cursor at " << where0 << " is not lit";
  EXPECT_EQ(menu.upper, 0) << "the cursor at " << where0 << " is no underline";
  if (!terminal.underlinedCell) {
    Stop(pid);
    return;
  }
  EXPECT_TRUE(menu.dark) << "the cursor at " << where0 << " never blinks";
  // Enter: the artist form's first field.
  int status = -1;
  RunForOutput({"/usr/bin/xdotool", "key", "Return"}, &status, kTimeoutMs);  // to the focused window
  ASSERT_EQ(status, 0) << "xdotool key";
  std::string last;
  ASSERT_TRUE(InTypescript(typescript, [&](const pty::VirtualTerminal& t) {
    const bool there = !e2e::MenuShown(t) && t.CursorColumn() == card[1].column && t.CursorRow() == card[1].row;
    last = std::to_string(t.CursorColumn()) + "," + std::to_string(t.CursorRow()) + (e2e::MenuShown(t) ? " menu" : "") +
           (there ? " there" : "");
    return there;
  }, kTimeoutMs)) << "the form's first field, in what appgen sent the terminal; the cursor at " << last;
  const Seen field = WatchCursor(x, w, cells, card[1], true, kDarkGreyAbove, pictures / (prefix + "_field.png"));
  const std::string where1 = "column " + std::to_string(card[1].column + 1) + ", row " + std::to_string(card[1].row + 1);
  EXPECT_TRUE(field.lit) << "the cursor in the field at " << where1 << " is not lit";
  EXPECT_EQ(field.upper, 0) << "the cursor in the field at " << where1 << " is no underline";
  EXPECT_TRUE(field.dark) << "the cursor in the field at " << where1 << " never blinks";
  // Ended by a signal while the underline is lit: appgen is stopped until
  // a screenshot shows it lit (script(1), which relays its bytes to the
  // terminal, stops itself with it and is continued after it), then ended.
  // The picture stays, the underline does not.
  pid_t appgen = 0;
  std::ifstream(dir.path / "pid") >> appgen;
  ASSERT_GT(appgen, 0) << "appgen's pid";
  const pid_t relay = StateOf(appgen).parent;
  ASSERT_GT(relay, 1) << "script's pid";
  const auto continueBoth = [&] {
    ::kill(appgen, SIGCONT);
    for (const long long end = NowMs() + kTimeoutMs; StateOf(relay).state == 'T' && NowMs() < end; ::usleep(20'000))
      ::kill(relay, SIGCONT);
  };
  const fs::path atEnd = pictures / (prefix + "_ending.png");
  bool stoppedLit = false;
  for (const long long end = NowMs() + kTimeoutMs; !stoppedLit && NowMs() < end;) {
    ASSERT_EQ(::kill(appgen, SIGSTOP), 0);
    // What the terminal shows once it stays as it is.
    Image shot = Screenshot(x, w, atEnd.string()), before;
    for (const long long still = NowMs() + 5000; !(shot == before) && NowMs() < still;) {
      before = shot;
      ::usleep(50'000);
      shot = Screenshot(x, w, atEnd.string());
    }
    stoppedLit = !shot.rgb.empty() && shot == before &&
                 UnderlineRows(shot, cells, card[1].column, card[1].row, kDarkGreyAbove) > 0;
    if (!stoppedLit) continueBoth();
  }
  ASSERT_TRUE(stoppedLit) << "appgen never stopped with the underline lit";
  ASSERT_EQ(::kill(appgen, SIGTERM), 0);
  continueBoth();
  for (const long long end = NowMs() + kTimeoutMs; StateOf(appgen).running && NowMs() < end;) continueBoth();
  ASSERT_FALSE(StateOf(appgen).running) << "appgen still runs after SIGTERM";
  continueBoth();
  // Nothing draws any more: what the terminal shows once it has drawn the
  // last bytes stays.
  int after = -1;
  for (const long long end = NowMs() + 10'000; after != 0 && NowMs() < end; ::usleep(100'000)) {
    const Image shot = Screenshot(x, w, (pictures / (prefix + "_after_exit.png")).string());
    if (!shot.rgb.empty()) after = UnderlineRows(shot, cells, card[1].column, card[1].row, kDarkGreyAbove);
  }
  EXPECT_EQ(after, 0) << "an underline is left at " << where1 << " after the program ended; script is "
                      << StateOf(relay).state;
  const Image left = Screenshot(x, w, (pictures / (prefix + "_after_exit.png")).string());
  EXPECT_GT(left.rgb.empty() ? 0 : LitPixels(left, cells, card[1].column - 1, card[1].row, cells.height, 0, kDarkGreyAbove), 0)
      << "the field's bracket left of the cursor is gone: the picture did not stay";
  Stop(pid);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalCursor, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
