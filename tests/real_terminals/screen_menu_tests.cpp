// appgen inside GNU screen, a terminal multiplexer no one here wrote, itself
// run in a pseudo-terminal that libvterm reads: what screen shows there is
// what a user of screen sees. Inside, TERM is screen's own, as screen sets it;
// COLORTERM is unset, or set to truecolor by the terminal screen was started
// in and passed on by screen, which takes no 24-bit colour itself. Either
// way the menu's highlighted item must be told apart from the others by its
// colour, and screen's own copy of the window (hardcopy) must hold the menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e_appgen/e2e.h"
#include "tests/pty/pty_harness.h"
#include "tests/real_terminals/processes.h"
#include "tests/support/case_name.h"

namespace {

namespace fs = std::filesystem;
using namespace real_terminals;

constexpr int kTimeoutMs = 30000;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Around {
  const char* name;
  const char* colorterm;  // nullptr: unset
};

void PrintTo(const Around& a, std::ostream* os) { *os << a.name; }

class GnuScreen : public testing::TestWithParam<Around> {};

TEST_P(GnuScreen, MenuHighlightToldApartByItsColour) {
  const Around& around = GetParam();
  e2e::TempDir dir;
  const fs::path sockets = dir.path / "sockets";
  fs::create_directory(sockets);
  ::chmod(sockets.c_str(), 0700);  // screen refuses a socket folder others may enter
  const fs::path rc = dir.path / "screenrc";
  std::ofstream(rc) << "startup_message off\ndefutf8 on\nterm screen\n";
  const std::string session = "kavren-" + std::to_string(::getpid());
  const std::string socketsEnv = "SCREENDIR=" + sockets.string();

  // Nothing of a multiplexer the tests may run in reaches this one.
  std::vector<std::string> argv = {"/usr/bin/env", "-u", "STY", "-u", "TMUX", "-u", "COLORTERM"};
  if (around.colorterm) argv.push_back(std::string("COLORTERM=") + around.colorterm);
  for (const std::string& a : {std::string("LANG=C.UTF-8"), std::string("LC_ALL=C.UTF-8"), socketsEnv,
                               std::string("/usr/bin/screen"), std::string("-U"), std::string("-c"), rc.string(),
                               std::string("-S"), session, std::string(APPGEN_BINARY)})
    argv.push_back(a);
  pty::Session s(argv, e2e::In(dir));
  const bool menu = s.WaitFor(e2e::MenuShown, kTimeoutMs);
  const bool first = menu && s.WaitFor([](const pty::VirtualTerminal& t) { return e2e::MenuWith(1, t); }, kTimeoutMs);
  EXPECT_TRUE(menu) << s.Screen().Text(20);
  EXPECT_TRUE(first) << "item 1 not brighter than the others: colours of column 28, rows 21-24: "
                     << [&] {
                          std::string c;
                          for (int row = 20; row < 24; ++row) {
                            const pty::Rgb fg = s.Screen().At(27, row).fg;
                            c += " " + std::to_string(fg.r) + "," + std::to_string(fg.g) + "," + std::to_string(fg.b);
                          }
                          return c;
                        }();
  if (first) {
    s.Type(e2e::kDown);
    EXPECT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return e2e::MenuWith(2, t); }, kTimeoutMs));
  }

  // Screen's own copy of the window, as text.
  const fs::path copy = dir.path / "hardcopy.txt";
  int status = -1;
  RunForOutput({"/usr/bin/env", socketsEnv, "/usr/bin/screen", "-S", session, "-X", "hardcopy", copy.string()}, &status);
  EXPECT_EQ(status, 0);
  std::string text;
  for (const long long end = NowMs() + kTimeoutMs; NowMs() < end; ::usleep(50'000)) {
    text = ReadFile(copy);
    if (text.find(e2e::kItems[3]) != std::string::npos) break;
  }
  for (const char* item : e2e::kItems) EXPECT_NE(text.find(item), std::string::npos) << item << "\n" << text;

  RunForOutput({"/usr/bin/env", socketsEnv, "/usr/bin/screen", "-S", session, "-X", "quit"}, &status);
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
}

INSTANTIATE_TEST_SUITE_P(Colorterm, GnuScreen,
                         testing::Values(Around{"unset", nullptr}, Around{"truecolorFromOutside", "truecolor"}),
                         testsupport::CaseName{});

}  // namespace
