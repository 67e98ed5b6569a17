// appgen over mosh, as a user reaching this machine with it would run it: an
// sshd of the test's own on 127.0.0.1 (its own host key, configuration and
// port, stopped at the end) lets mosh start its server, which runs appgen in
// a terminal of its own and claims TERM=xterm-256color, whose terminfo entry
// has REP that mosh does not implement. The mosh client runs in a
// pseudo-terminal read by libvterm: the menu's text there must be the card's.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "appgen/appgen.h"
#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "render/utf8.h"
#include "terminal/frame_encoder.h"
#include "tests/e2e_appgen/e2e.h"
#include "tests/pty/pty_harness.h"
#include "tests/real_terminals/processes.h"
#include "tests/real_terminals/sshd.h"

namespace {

using namespace real_terminals;

constexpr int kTimeoutMs = 60000;

// The card's text at appgen's menu, row by row as a terminal shows it (a full
// block is a blank on its colour there), trailing blanks left out.
std::vector<std::string> CardTextAtTheMenu() {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  std::vector<std::string> rows;
  host.onKeyWanted = [&] {
    const terminal::Screen s = terminal::ScreenOf(pc);
    for (int row = 0; row < terminal::Screen::kRows; ++row) {
      std::string text;
      for (int column = 0; column < terminal::Screen::kColumns; ++column) {
        const char32_t g = s.cells[row * terminal::Screen::kColumns + column].glyph;
        utf8::Append(text, g == U'\u2588' ? U' ' : g);
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      rows.push_back(text);
    }
  };
  try {
    dos::RunProgram(pc, host, appgen::StartupSequence);
  } catch (const headless::NoMoreKeys&) {
  }
  return rows;
}

TEST(Mosh, MenuTextReadBackIsTheCards) {
  for (const char* program : {"/usr/bin/mosh", "/usr/bin/mosh-server", "/usr/sbin/sshd", "/usr/bin/ssh-keygen"})
    ASSERT_EQ(::access(program, X_OK), 0) << program << " is missing: run tools/install_packages.sh";
  const std::vector<std::string> card = CardTextAtTheMenu();
  ASSERT_EQ(card.size(), 25u);
  e2e::TempDir dir;
  Sshd sshd(dir.path);
  const passwd* me = ::getpwuid(::getuid());
  ASSERT_NE(me, nullptr);

  pty::Session::Options o = e2e::In(dir);
  o.term = "xterm-256color";
  o.colorterm = "";
  o.locale = "C.UTF-8";
  const std::string command = "cd '" + dir.path.string() + "' && exec '" + APPGEN_BINARY + "'";
  // The server gives up on its own when the client is gone, should the
  // program not end.
  pty::Session s({"/usr/bin/mosh", "--ssh=" + sshd.SshCommand(), "--predict=never", "--no-init",
                  "--server=env MOSH_SERVER_NETWORK_TMOUT=30 /usr/bin/mosh-server",
                  std::string(me->pw_name) + "@127.0.0.1", "--", "/bin/sh", "-c", command},
                 o);
  const bool menu = s.WaitFor(e2e::MenuShown, kTimeoutMs);
  EXPECT_TRUE(menu) << "no menu over mosh; sshd said: " << dir.Read("sshd.log") << "\nrow 21: " << s.Screen().Text(20);
  if (menu) {
    // mosh draws what it has as it gets it: the whole menu is there a moment later.
    s.Pump(1000);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(s.Screen().Text(row), card[static_cast<std::size_t>(row)]) << row;
  }
  // The exit item: appgen ends, and mosh with it.
  s.Type(e2e::kDown + e2e::kDown + e2e::kDown + e2e::kEnter);
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1) << "mosh did not end with the program";
}

}  // namespace
