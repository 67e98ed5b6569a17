// The window programs as a user meets them on a desktop: started under a
// real X server with a window manager, typed into, resized, switched to full
// screen and back, closed. Each screenshot of the window is held pixel for
// pixel against the renderer's picture of the same state (the same program
// run on the headless host with the same keys), scaled to the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/e2e_appgen/e2e.h"
#include "tests/support/stdout_destination.h"
#include "tests/support/temp_dir.h"
#include "tests/window/expected.h"
#include "tests/window/x_harness.h"

namespace {
namespace fs = std::filesystem;
using expected::Batch;
using expected::kBackspace;
using expected::kDown;
using expected::kEnter;
using expected::kLeft;
using expected::kSpace;
using expected::kUp;
using expected::Text;

// Generous: the machine may be loaded by other tests.
constexpr int kTimeoutMs = 40000;
constexpr expected::Area kWholeWindow{0, 0, 1440, 1080};

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using Folder = testsupport::TempDir;

void Type(xtest::WindowProgram& p, const Batch& batch) {
  for (const auto& s : batch) {
    if (!s.text.empty()) p.Type(s.text);
    else p.Key(s.keys);
  }
}

// Takes screenshots until one is the state's picture; the last one taken
// goes to `last` (and, named, beside the build's other outputs).
bool WaitForPicture(const xtest::WindowProgram& p, const monitor::Snapshot& shot, const expected::Area& area,
                    const std::string& name, xtest::Image* last = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  xtest::Image image;
  std::vector<xtest::Image> pictures;  // made once for the window's size, again if it changes
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kTimeoutMs)) {
    image = p.Screenshot();
    if (image.rgb.empty()) continue;
    if (pictures.empty() || pictures[0].width != image.width || pictures[0].height != image.height)
      pictures = expected::Pictures(shot, image.width, image.height, area);
    shown = expected::Shows(image, pictures);
  }
  fs::create_directories(SHOTS_DIR);
  xtest::SavePng(std::string(SHOTS_DIR) + "/" + name + (shown ? "" : "_unlike") + ".png", image);
  if (!shown && !image.rgb.empty()) {
    const xtest::Image lit = expected::InWindow(shot, true, image.width, image.height, area);
    if (!lit.rgb.empty()) xtest::SavePng(std::string(SHOTS_DIR) + "/" + name + "_expected.png", lit);
  }
  if (last) *last = image;
  return shown;
}

// Menu, the artist's form typed into (a mistake mended with Backspace, an e
// acute), its file's name, the thank-you page, the menu, the info page, the
// exit and its credits, which stay until a key.
const std::vector<Batch> kAppgenTour = {
    {kEnter},
    {Text("Tallx"), kBackspace, Text("ow")},
    {kEnter, Text("TLX"), kEnter, Text("Jon %s"), kEnter, Text("Montr\xc3\xa9" "al", {'M', 'o', 'n', 't', 'r', 0x82, 'a', 'l'}, "Montr\xc3\xa9" "al"),
     kEnter, Text("555"), kEnter, Text("123"), kEnter, Text("45678"), kEnter, kEnter, kEnter, kEnter,
     Text("a"), kEnter, kEnter, Text("3 yearz"), kLeft, Text("s"), kEnter, Text("ansi"), kEnter, kEnter, kEnter,
     Text("c2"), kEnter, kEnter},
    {kSpace},
    {kSpace},
    {kDown, kDown, kEnter},
    {kSpace},
    {kUp, kEnter},
};

TEST(AppgenWindow, EveryScreenAsTheRendererDrawsIt) {
  const expected::Run want = expected::Headless("appgen", kAppgenTour);
  ASSERT_EQ(want.keyWaits.size(), kAppgenTour.size());
  ASSERT_TRUE(want.ended);
  const monitor::Snapshot* title = want.DelayOf(2000);
  ASSERT_NE(title, nullptr);

  xtest::XServer x;
  Folder dir;
  xtest::WindowProgram p(APPGEN_WINDOW, {dir.path.string(), ""});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  EXPECT_EQ(p.Title(), "appgen");
  EXPECT_TRUE(WaitForPicture(p, *title, kWholeWindow, "appgen_title")) << "the title, faded in";
  const char* const names[] = {"appgen_menu",       "appgen_artist_form", "appgen_artist_form_typed",
                               "appgen_artist_file", "appgen_artist_thanks", "appgen_menu_again",
                               "appgen_info",        "appgen_menu_last"};
  static_assert(std::size(names) == 8);
  for (std::size_t i = 0; i < kAppgenTour.size(); ++i) {
    ASSERT_TRUE(WaitForPicture(p, want.keyWaits[i], kWholeWindow, names[i])) << names[i];
    Type(p, kAppgenTour[i]);
  }
  ASSERT_TRUE(WaitForPicture(p, want.end, kWholeWindow, "appgen_credits")) << "the credits";
  // The program has ended; its last picture stays until a key.
  EXPECT_EQ(p.WaitExit(500), -1);
  p.Key("space");
  const int status = p.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status << p.Stderr();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(p.Stderr(), "");

  // The terminal version, the same keys: the same file, byte for byte.
  Folder terminal;
  pty::Session s({APPGEN_BINARY}, [&] {
    pty::Session::Options o;
    o.workingDirectory = terminal.path.string();
    return o;
  }());
  ASSERT_TRUE(s.WaitFor(e2e::MenuShown, kTimeoutMs));
  for (std::size_t i = 0; i < 5; ++i)
    for (const auto& stroke : kAppgenTour[i]) s.Type(stroke.terminalBytes);
  // The file is closed before the thank-you page: once the menu is back it is whole.
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    return e2e::MenuWith(1, t) && !Read(terminal.path / "kvrn_an.APP").empty();
  }, kTimeoutMs));
  const std::string file = Read(dir.path / "kvrn_an.APP");
  EXPECT_EQ(file, Read(terminal.path / "kvrn_an.APP"));
  EXPECT_NE(file.find("yOur city stateprO: Montr\x82" "al\r\n"), std::string::npos) << file;
}

struct Ending {
  const char* name;
  int signal;  // 0: the window ended as `how` says
  enum How { kCloseButton, kDestroyed, kServerLost } how = kCloseButton;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class AppgenWindowEnded : public testing::TestWithParam<Ending> {};

// The distro form, three answers typed, the window closed (or a signal, or
// the window or its X server gone) while the fourth is awaited: every answer
// so far is in the file.
TEST_P(AppgenWindowEnded, MidFormEveryAnswerSoFarIsInTheFile) {
  const std::vector<Batch> keys = {{kDown, kEnter}, {Text("Sysop"), kEnter, Text("4"), kEnter, Text("Node"), kEnter}};
  const expected::Run want = expected::Headless("appgen", keys);
  ASSERT_EQ(want.keyWaits.size(), 3u);

  xtest::XServer x;
  Folder dir;
  xtest::WindowProgram p(APPGEN_WINDOW, {dir.path.string(), ""});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  ASSERT_TRUE(WaitForPicture(p, want.keyWaits[0], kWholeWindow, std::string("ended_menu_") + GetParam().name));
  Type(p, keys[0]);
  ASSERT_TRUE(WaitForPicture(p, want.keyWaits[1], kWholeWindow, "appgen_distro_form"));
  Type(p, keys[1]);
  ASSERT_TRUE(WaitForPicture(p, want.keyWaits[2], kWholeWindow, std::string("ended_fourth_field_") + GetParam().name));
  if (GetParam().signal) p.Signal(GetParam().signal);
  else if (GetParam().how == Ending::kDestroyed) xtest::Run({"xdotool", "windowclose", p.Window()});
  else if (GetParam().how == Ending::kServerLost) ::kill(x.ServerPid(), SIGKILL);
  else p.Close();
  const int status = p.WaitExit(kTimeoutMs);
  if (GetParam().signal) {
    ASSERT_TRUE(WIFSIGNALED(status)) << status << p.Stderr();
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
  } else {
    ASSERT_TRUE(WIFEXITED(status)) << status << p.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP) << "as a hang-up on the terminal; " << p.Stderr();
  }
  EXPECT_EQ(Read(dir.path / "kvrn_ds.APP"),
            "\x09\xFA\xF9\xC4 KAVREN DiSTRO APPLiCATiON \xC4\xF9\xFA \r\n\r\n"
            "yOur alias: Sysop\r\nnumbah Of nOdes: 4\r\nbOard name: Node\r\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, AppgenWindowEnded,
                         testing::Values(Ending{"Closed", 0}, Ending{"Term", SIGTERM}, Ending{"Interrupt", SIGINT},
                                         // the X protocol's destroy, as some window managers and a
                                         // session's end do it; the server itself gone
                                         Ending{"Destroyed", 0, Ending::kDestroyed},
                                         Ending{"ServerLost", 0, Ending::kServerLost}),
                         [](const testing::TestParamInfo<Ending>& i) { return std::string(i.param.name); });

// The menu in a window made smaller and wider than 4:3 (bars left and right),
// then full screen on a 1600x1200 desktop and back, and the menu still answers.
TEST(AppgenWindow, ResizedAndFullScreenKeepThePictureAt43) {
  const std::vector<Batch> keys = {{kUp, kEnter}};
  const expected::Run want = expected::Headless("appgen", keys);
  ASSERT_TRUE(want.ended);

  xtest::XServer x(1600, 1200);
  Folder dir;
  xtest::WindowProgram p(APPGEN_WINDOW, {dir.path.string(), ""});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  ASSERT_TRUE(WaitForPicture(p, want.keyWaits[0], kWholeWindow, "resize_menu"));
  p.Resize(1000, 600);
  xtest::Image shot;
  EXPECT_TRUE(WaitForPicture(p, want.keyWaits[0], {100, 0, 800, 600}, "resize_1000x600", &shot));
  EXPECT_EQ(shot.width, 1000);
  EXPECT_EQ(shot.height, 600);
  p.Key("alt+Return");
  EXPECT_TRUE(WaitForPicture(p, want.keyWaits[0], {0, 0, 1600, 1200}, "resize_full_screen", &shot));
  p.Key("alt+Return");
  EXPECT_TRUE(WaitForPicture(p, want.keyWaits[0], {100, 0, 800, 600}, "resize_back", &shot));
  Type(p, keys[0]);
  ASSERT_TRUE(WaitForPicture(p, want.end, {100, 0, 800, 600}, "resize_credits"));
  p.Key("Return");
  const int status = p.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status << p.Stderr();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A bare X server (a kiosk): no window manager to ask for full screen.
// Alt+Enter makes the window itself the whole 1920x1200 screen, the picture
// 4:3 in its middle, and Alt+Enter again gives it back its 1440x1080.
TEST(AppgenWindow, FullScreenWithNoWindowManager) {
  const std::vector<Batch> keys = {{kUp, kEnter}};
  const expected::Run want = expected::Headless("appgen", keys);
  ASSERT_TRUE(want.ended);

  xtest::XServer x(1920, 1200, 0, false);
  Folder dir;
  xtest::WindowProgram p(APPGEN_WINDOW, {dir.path.string(), ""});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  xtest::Image shot;
  ASSERT_TRUE(WaitForPicture(p, want.keyWaits[0], kWholeWindow, "bare_menu", &shot));
  EXPECT_EQ(shot.width, 1440);
  EXPECT_EQ(shot.height, 1080);
  p.Key("alt+Return");
  EXPECT_TRUE(WaitForPicture(p, want.keyWaits[0], {160, 0, 1600, 1200}, "bare_full_screen", &shot));
  EXPECT_EQ(shot.width, 1920);
  EXPECT_EQ(shot.height, 1200);
  const xtest::Rect full = xtest::FrameOf(p.Window());
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  p.Key("alt+Return");
  EXPECT_TRUE(WaitForPicture(p, want.keyWaits[0], kWholeWindow, "bare_back", &shot));
  EXPECT_EQ(shot.width, 1440);
  EXPECT_EQ(shot.height, 1080);
  Type(p, keys[0]);
  ASSERT_TRUE(WaitForPicture(p, want.end, kWholeWindow, "bare_credits"));
  p.Key("Return");
  const int status = p.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status << p.Stderr();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A 3840x2160 desktop with a panel: the window opens at the largest whole
// multiple of 720x540 that fits, frame and all, above the panel.
TEST(AppgenWindow, OnA4KDesktopTheLargestWholeMultiple) {
  const expected::Run want = expected::Headless("appgen", {{kUp, kEnter}});
  ASSERT_FALSE(want.keyWaits.empty());
  xtest::XServer x(3840, 2160, 60);
  Folder dir;
  xtest::WindowProgram p(APPGEN_WINDOW, {dir.path.string(), ""});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  xtest::Image shot;
  EXPECT_TRUE(WaitForPicture(p, want.keyWaits[0], {0, 0, 2160, 1620}, "4k_menu", &shot));
  EXPECT_EQ(shot.width, 2160);
  EXPECT_EQ(shot.height, 1620);
}

// The whole advertisement; its end (the title in the VGA's font, the
// signature printed through the BIOS) stays until a key.
TEST(LoaderWindow, PlaysToItsSignatureWhichStaysUntilAKey) {
  const expected::Run want = expected::Headless("loader", {});
  ASSERT_TRUE(want.ended);
  xtest::XServer x;
  xtest::WindowProgram p(LOADER_WINDOW, {});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  EXPECT_EQ(p.Title(), "loader");
  ASSERT_TRUE(WaitForPicture(p, want.end, kWholeWindow, "loader_end"));
  EXPECT_EQ(p.WaitExit(500), -1);
  p.Key("Escape");
  const int status = p.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status << p.Stderr();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Standard output sent to a file: the signature goes there, not on the
// screen, as the terminal version does; closing the window after the end
// leaves the program's own status.
TEST(LoaderWindow, RedirectedStandardOutputGoesToTheFile) {
  const expected::Run want = expected::Headless("loader", {}, false);
  Folder dir;
  const std::string out = (dir.path / "out.txt").string();
  xtest::XServer x;
  xtest::WindowProgram p(LOADER_WINDOW, {"", out});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  ASSERT_TRUE(WaitForPicture(p, want.end, kWholeWindow, "loader_end_redirected"));
  const std::string text = Read(out);
  EXPECT_NE(text.find("TBL loader 06/96 by Tallow/KVRN"), std::string::npos) << text;
  p.Close();
  const int status = p.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status << p.Stderr();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Standard output that is no terminal takes the signature, whatever it is,
// and the window's last picture is the one without it.
class LoaderWindowOutput : public testing::TestWithParam<testsupport::Sink> {};

TEST_P(LoaderWindowOutput, ElsewhereTakesTheBytesAndTheScreenNone) {
  const expected::Run want = expected::Headless("loader", {}, false);
  testsupport::TempDir sinkDir;
  testsupport::StdoutDestination out(GetParam(), sinkDir);
  xtest::XServer x;
  xtest::WindowProgram p(LOADER_WINDOW, {"", out.Path()});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  ASSERT_TRUE(WaitForPicture(p, want.end, kWholeWindow, std::string("loader_end_") + SinkName(GetParam())));
  const std::string text = out.Received();
  if (GetParam() == testsupport::Sink::kDevNull) EXPECT_EQ(text, "");
  else EXPECT_NE(text.find("TBL loader 06/96 by Tallow/KVRN"), std::string::npos) << text;
  p.Close();
  const int status = p.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status << p.Stderr();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Window, LoaderWindowOutput,
                         testing::Values(testsupport::Sink::kFile, testsupport::Sink::kDevNull,
                                         testsupport::Sink::kPipe),
                         [](const auto& info) { return std::string(testsupport::SinkName(info.param)); });

// No X server: one line on standard error, naming the terminal version, and
// status 2; nothing is created.
TEST(WindowPrograms, WithoutADisplayRefuse) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  for (const char* binary : {APPGEN_WINDOW, LOADER_WINDOW}) {
    Folder dir;
    const pty::Outcome o = pty::RunWithoutTerminal({binary}, dir.path.string());
    ASSERT_TRUE(WIFEXITED(o.status)) << binary;
    EXPECT_EQ(WEXITSTATUS(o.status), 2) << binary;
    EXPECT_EQ(o.stdoutText, "") << binary;
    const std::string program = fs::path(binary).filename().string();
    const std::string terminalVersion = program.substr(0, program.find("-window"));
    EXPECT_EQ(o.stderrText.find(program + ": "), 0u) << o.stderrText;
    EXPECT_NE(o.stderrText.find("run " + terminalVersion + " in a terminal"), std::string::npos) << o.stderrText;
    EXPECT_EQ(std::count(o.stderrText.begin(), o.stderrText.end(), '\n'), 1) << o.stderrText;
    EXPECT_TRUE(fs::is_empty(dir.path)) << binary;
  }
}

// The section sign and the pilcrow typed into a field reach the program as
// their code page 437 codes (15h, 14h); Alt+X gives the PC's 0 and 2Dh, which
// the field passes by, and no x. The window is closed on the third field, so
// the file holds the first two answers.
TEST(AppgenWindow, SectionPilcrowAndAltLetterAsOnThePc) {
  const expected::Stroke signs = Text("a\xc2\xa7\xc2\xb6", {'a', 0x15, 0x14}, "a\xc2\xa7\xc2\xb6");
  const expected::Stroke altX{"", "alt+x", "\x1bx", {0, 0x2D}};
  const std::vector<Batch> keys = {{kDown, kEnter}, {signs, altX, Text("b"), kEnter, Text("4"), kEnter}};
  const expected::Run want = expected::Headless("appgen", keys);
  ASSERT_EQ(want.keyWaits.size(), 3u);

  xtest::XServer x;
  Folder dir;
  xtest::WindowProgram p(APPGEN_WINDOW, {dir.path.string(), ""});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  ASSERT_TRUE(WaitForPicture(p, want.keyWaits[0], kWholeWindow, "signs_menu"));
  Type(p, keys[0]);
  ASSERT_TRUE(WaitForPicture(p, want.keyWaits[1], kWholeWindow, "signs_distro_form"));
  Type(p, keys[1]);
  ASSERT_TRUE(WaitForPicture(p, want.keyWaits[2], kWholeWindow, "signs_third_field")) << "the signs shown, no x";
  p.Close();
  const int status = p.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status << p.Stderr();
  EXPECT_EQ(Read(dir.path / "kvrn_ds.APP"),
            "\x09\xFA\xF9\xC4 KAVREN DiSTRO APPLiCATiON \xC4\xF9\xFA \r\n\r\n"
            "yOur alias: a\x15\x14" "b\r\nnumbah Of nOdes: 4\r\n");
}

// An 800x600 desktop with a 32-row panel at its foot: the window, frame and
// all, stands within the 800x568 the panel leaves, centred there.
TEST(AppgenWindow, OnASmallDesktopTheFrameStaysOffThePanel) {
  xtest::XServer x(800, 600, 32);
  Folder dir;
  xtest::WindowProgram p(APPGEN_WINDOW, {dir.path.string(), ""});
  ASSERT_TRUE(p.WaitForWindow(kTimeoutMs)) << p.Stderr();
  const auto start = std::chrono::steady_clock::now();
  xtest::Rect frame = xtest::FrameOf(p.Window());
  // The window manager may move it once more after mapping it.
  while (frame.y + frame.height > 568 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    frame = xtest::FrameOf(p.Window());
  }
  EXPECT_GE(frame.x, 0);
  EXPECT_GE(frame.y, 0);
  EXPECT_LE(frame.x + frame.width, 800) << frame.width;
  EXPECT_LE(frame.y + frame.height, 568) << "the frame's foot, " << frame.height << " high, at " << frame.y;
  EXPECT_GT(frame.height, 540) << "a frame around the 720x540 window";
  EXPECT_LE(std::abs((568 - frame.y - frame.height) - frame.y), 1) << "centred above the panel";
}

// Wayland: weston nested in the X server, the program given no X display.
// The window SDL opens there shows the title as the renderer draws it,
// found dot for dot in weston's own picture on the X screen; or the menu,
// which stays, where a busy machine's screenshots missed the title's two
// seconds.
TEST(WindowOnWayland, OpensAndShowsTheTitle) {
  const expected::Run want = expected::Headless("appgen", {{kEnter}});
  const monitor::Snapshot* title = want.DelayOf(2000);
  ASSERT_NE(title, nullptr);
  ASSERT_FALSE(want.keyWaits.empty());
  xtest::XServer x(1024, 768);
  xtest::Weston weston(xtest::Weston::kX11Backend, 800, 600);
  Folder dir;
  const std::string display = x.Display();
  unsetenv("DISPLAY");
  xtest::WindowProgram p(APPGEN_WINDOW, {dir.path.string(), ""});
  setenv("DISPLAY", display.c_str(), 1);
  // 800x600 with weston's panel: the window's first size is 720x540.
  std::vector<xtest::Image> pictures = expected::Pictures(*title, 720, 540, {0, 0, 720, 540});
  for (xtest::Image& menu : expected::Pictures(want.keyWaits[0], 720, 540, {0, 0, 720, 540}))
    pictures.push_back(std::move(menu));
  const auto start = std::chrono::steady_clock::now();
  bool found = false;
  int at_x = 0, at_y = 0;
  xtest::Image screen;
  while (!found && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kTimeoutMs)) {
    screen = xtest::RootScreenshot();
    for (const xtest::Image& picture : pictures) found = found || xtest::Find(screen, picture, at_x, at_y);
    if (p.WaitExit(1) != -1) break;  // refused or died: no window to wait for
  }
  fs::create_directories(SHOTS_DIR);
  xtest::SavePng(std::string(SHOTS_DIR) + "/wayland_title" + (found ? "" : "_unlike") + ".png", screen);
  EXPECT_TRUE(found) << "the title, in weston's window; the program's errors: " << p.Stderr();
  // SIGTERM ends it as it ends the terminal version, by the same signal;
  // any other end (a crash after the title was found) fails.
  p.Signal(SIGTERM);
  const int status = p.WaitExit(kTimeoutMs);
  ASSERT_NE(status, -1) << "still running " << kTimeoutMs << " ms after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << (WIFSIGNALED(status) ? std::string("killed by ") + strsignal(WTERMSIG(status))
                              : "exited with " + std::to_string(WEXITSTATUS(status)))
      << "; the program's errors: " << p.Stderr();
}

// A Wayland server SDL cannot serve (weston with no screen, where SDL's
// video start-up dies): the one-line refusal and status 2, no crash.
TEST(WindowOnWayland, AServerWithNoScreenIsRefusedInOneLine) {
  unsetenv("DISPLAY");
  xtest::Weston weston(xtest::Weston::kHeadlessBackend, 800, 600);
  Folder dir;
  const pty::Outcome o = pty::RunWithoutTerminal({APPGEN_WINDOW}, dir.path.string(), kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(o.status)) << "status " << o.status << ": " << o.stderrText;
  EXPECT_EQ(WEXITSTATUS(o.status), 2);
  EXPECT_EQ(o.stderrText.find("appgen-window: cannot open a window ("), 0u) << o.stderrText;
  EXPECT_NE(o.stderrText.find("run appgen in a terminal"), std::string::npos) << o.stderrText;
  EXPECT_EQ(std::count(o.stderrText.begin(), o.stderrText.end(), '\n'), 1) << o.stderrText;
  EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
