// The loader over a link that stalls: a terminal that takes nothing for
// seconds at a time, as a congested line does. The host holds its frames
// back meanwhile and sends the picture as it is once the link has caught up,
// so the run ends on the same screen as over a fast link, with fewer bytes;
// in pixels its last picture goes whole, the same picture as over the fast
// link.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/pty/pty_harness.h"

namespace {

std::string Loader() {
  const std::string path = std::string(BIN_DIR) + "/loader";
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

struct Played {
  int status = -1;
  std::size_t bytes = 0;
  std::vector<pty::Cell> cells;
  std::string lastWhole;  // the last whole picture sent, in pixels
};

// The last picture over all 80x25 cells in what the run sent, before the
// pictures give way to the text picture left behind: kitty's image (its
// chunks up to the last, m=0), sixel's picture from the top left.
std::string LastWhole(const std::string& out, const std::string& drawing) {
  const std::string start = drawing == "kitty" ? "\x1b[H\x1b_Ga=T," : "\x1b[?80h\x1bP0;0;0q";
  const std::string gone = drawing == "kitty" ? "\x1b_Ga=d," : "\x1b[?80l\x1b[H\x1b[2J";
  const std::size_t end = out.rfind(gone);
  const std::size_t at = out.rfind(start, end);
  if (end == std::string::npos || at == std::string::npos) return {};
  const std::size_t last = drawing == "kitty" ? out.find("m=0;", at) : at;
  const std::size_t close = last == std::string::npos ? last : out.find("\x1b\\", last);
  return close == std::string::npos || close > end ? std::string() : out.substr(at, close + 2 - at);
}

// `stallMs` > 0: between reads the terminal takes nothing for that long.
Played Play(const std::string& drawing, int stallMs) {
  pty::Session::Options o;
  o.cellWidth = 10;
  o.cellHeight = 20;
  o.environment = {{"KAVREN_GRAPHICS", drawing}};
  pty::Session s({Loader()}, o);
  Played r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  if (stallMs > 0) {
    // The start-up round answered at once: the run is drawn for the same
    // terminal as over the fast link.
    if (!s.WaitFor([&](const pty::VirtualTerminal&) { return s.Output().find("\x1b[0m") != std::string::npos; },
                   60000))
      return r;
    for (;;) {
      siginfo_t info{};
      // Looked at, not reaped: WaitExit takes the status.
      if (waitid(P_PID, static_cast<id_t>(s.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0 ||
          std::chrono::steady_clock::now() > deadline)
        break;
      // The stall is the link's, not a wait for the program: it reads on
      // when it has passed, whatever the program did.
      std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
      s.Pump(20);
    }
  }
  r.status = s.WaitExit(60000);
  r.bytes = s.BytesReceived();
  if (drawing != "text") r.lastWhole = LastWhole(s.Output(), drawing);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) r.cells.push_back(s.Screen().At(column, row));
  return r;
}

TEST(SlowLink, TheRunEndsOnTheFastLinksScreenWithFewerBytes) {
  if (Loader().empty()) GTEST_SKIP() << "loader is not built";
  for (const char* drawing : {"text", "kitty", "sixel"}) {
    SCOPED_TRACE(drawing);
    const Played fast = Play(drawing, 0);
    const Played slow = Play(drawing, 1500);
    ASSERT_TRUE(WIFEXITED(fast.status) && WEXITSTATUS(fast.status) == 0);
    ASSERT_TRUE(WIFEXITED(slow.status) && WEXITSTATUS(slow.status) == 0);
    int differing = 0;
    for (std::size_t i = 0; i < fast.cells.size(); ++i) {
      const pty::Cell& a = fast.cells[i];
      const pty::Cell& b = slow.cells[i];
      // A blank's ink is not seen.
      if (a.glyph != b.glyph || !(a.bg == b.bg) || (a.glyph != U' ' && !(a.fg == b.fg))) ++differing;
    }
    EXPECT_EQ(differing, 0) << "cells of the last screen differ from the fast link's";
    // The frames held back while the link stalled are never sent.
    EXPECT_LT(slow.bytes, fast.bytes);
    if (std::string(drawing) != "text") {
      EXPECT_FALSE(slow.lastWhole.empty()) << "no whole picture came last";
      EXPECT_TRUE(slow.lastWhole == fast.lastWhole) << "the last whole pictures differ";
    }
  }
}

}  // namespace
