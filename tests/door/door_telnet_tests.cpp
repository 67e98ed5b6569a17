// appgen as a socket door: the tests' board takes telnet callers on
// 127.0.0.1 and hands each door its caller's socket (DOOR32.SYS kind 2, no
// terminal); each caller is Debian's own telnet client in a terminal that
// shows code page 437.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "appgen/tests/application_files.h"
#include "tests/door/board.h"
#include "tests/door/door_test_support.h"
#include "tests/e2e_appgen/e2e.h"
#include "tests/support/free_port.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr int kTimeoutMs = 60000;
const char kTelnet[] = "/usr/bin/inetutils-telnet";

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct TelnetBoard {
  TempDir dir;
  fs::path data = dir.path / "data";
  std::unique_ptr<board::SocketBoard> board;
  explicit TelnetBoard(const char* door = APPGEN_BINARY) {
    fs::create_directories(data);
    board = std::make_unique<board::SocketBoard>(
        std::vector<std::string>{door, "--door-data", data.string()}, dir.path.string());
  }
  // A caller dialling in: the real telnet client, 8-bit, no escape key.
  std::unique_ptr<pty::Session> Dial(int columns = 80, int rows = 25) {
    pty::Session::Options o;
    o.columns = columns;
    o.rows = rows;
    o.term = "ansi";
    o.colorterm = "";
    o.charset = "IBM437";
    o.workingDirectory = dir.path.string();
    return std::make_unique<pty::Session>(
        std::vector<std::string>{kTelnet, "-8", "-E", "-c", "127.0.0.1", std::to_string(board->Port())}, o);
  }
  // The application of the caller on `node` (the board numbers its callers
  // 100 + node); empty path while there is none.
  fs::path AppOf(int node) const {
    const auto runs = doortest::RunsOf(data, 100 + node);
    return runs.size() == 1 ? runs[0] / "kvrn_an.APP" : fs::path();
  }
  bool DoorsEnded(std::size_t n, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      if (board->Statuses().size() >= n) return true;
      ::usleep(20'000);
    }
    return false;
  }
};

TEST(SocketDoor, ArtistFormOverTelnet) {
  if (!fs::exists(kTelnet)) GTEST_SKIP() << "inetutils-telnet is not installed";
  TelnetBoard b;
  auto caller = b.Dial();
  ASSERT_TRUE(caller->WaitFor(e2e::MenuShown, kTimeoutMs)) << caller->Screen().Text(20);
  caller->Type(e2e::kEnter + doortest::ArtistTyping());
  ASSERT_TRUE(caller->WaitFor([&](const pty::VirtualTerminal&) {
    return Read(b.AppOf(1)) == appgen_files::kArtistFile;
  }, kTimeoutMs)) << Read(b.AppOf(1));
  // The name comes through the program's standard output, which in a door
  // is the caller's screen.
  ASSERT_TRUE(caller->WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(17).find("kvrn_an dot app") != std::string::npos;
  }, kTimeoutMs)) << caller->Screen().Text(17);
  caller->Pump(300);
  // What the client passed on is what CTerm would show, unscrolled: the
  // telnet commands were the client's to take out, and none was cut.
  cterm::Model model;
  const std::string& out = caller->Output();
  model.Feed(out.substr(out.find('\x1b')));  // after the client's own "Trying..." lines
  EXPECT_EQ(model.Scrolls(), 0);
  EXPECT_EQ(doortest::Differences(model, caller->Screen()), "");

  caller->Type(e2e::kDown);
  ASSERT_TRUE(caller->WaitFor([](const pty::VirtualTerminal& t) { return e2e::MenuWith(1, t); }, kTimeoutMs));
  caller->Type(e2e::kUp + e2e::kEnter);
  // The door ends, the board's side of the line closes, the client leaves.
  ASSERT_TRUE(b.DoorsEnded(1, kTimeoutMs));
  const int door = b.board->Statuses()[0];
  EXPECT_TRUE(WIFEXITED(door) && WEXITSTATUS(door) == 0) << door;
  EXPECT_NE(caller->WaitExit(kTimeoutMs), -1);
  // The way out over the socket too gives the caller's autowrap back.
  cterm::Model after;
  after.Feed(caller->Output().substr(caller->Output().find('\x1b')));
  EXPECT_TRUE(after.Autowrap());
}

// The caller's client dies: the socket closes under the door, which ends as
// a hang-up does, with every confirmed answer in the file.
TEST(SocketDoor, LineDroppedMidForm) {
  if (!fs::exists(kTelnet)) GTEST_SKIP() << "inetutils-telnet is not installed";
  TelnetBoard b;
  auto caller = b.Dial();
  ASSERT_TRUE(caller->WaitFor(e2e::MenuShown, kTimeoutMs));
  caller->Type(e2e::kEnter + "Tallow\r");
  ASSERT_TRUE(caller->WaitFor([&](const pty::VirtualTerminal&) {
    return Read(b.AppOf(1)).find("yOur handle: Tallow\r\n") != std::string::npos;
  }, kTimeoutMs));
  caller->Signal(SIGKILL);
  ASSERT_TRUE(b.DoorsEnded(1, kTimeoutMs));
  const int door = b.board->Statuses()[0];
  EXPECT_TRUE(WIFEXITED(door) && WEXITSTATUS(door) == 129) << door;
  EXPECT_EQ(Read(b.AppOf(1)), appgen_files::kArtistHeader + "yOur handle: Tallow\r\n");
}

// Many callers at once, each typing a whole artist form: as many separate,
// whole applications, each in its caller's folder. KAVREN_DOOR_CALLERS sets
// how many (20 unless told).
TEST(SocketDoor, TwentyCallersAtOnce) {
  if (!fs::exists(kTelnet)) GTEST_SKIP() << "inetutils-telnet is not installed";
  const char* told = std::getenv("KAVREN_DOOR_CALLERS");
  const int n = told && std::atoi(told) > 0 ? std::atoi(told) : 20;
  TelnetBoard b;
  std::vector<std::unique_ptr<pty::Session>> callers;
  for (int i = 0; i < n; ++i) callers.push_back(b.Dial());
  for (int i = 0; i < n; ++i)
    ASSERT_TRUE(callers[static_cast<std::size_t>(i)]->WaitFor(e2e::MenuShown, kTimeoutMs)) << "caller " << i + 1;
  for (auto& c : callers) c->Type(e2e::kEnter + doortest::ArtistTyping());
  for (int i = 0; i < n; ++i) {
    // The board numbers nodes in the order it took the calls, each caller's
    // client pumped in turn while the others' output waits in their ptys.
    const int node = i + 1;
    EXPECT_TRUE(callers[static_cast<std::size_t>(i)]->WaitFor([&](const pty::VirtualTerminal&) {
      return Read(b.AppOf(node)) == appgen_files::kArtistFile;
    }, kTimeoutMs)) << "node " << node << ": " << Read(b.AppOf(node));
  }
  for (int node = 1; node <= n; ++node) {
    EXPECT_EQ(Read(b.AppOf(node)), appgen_files::kArtistFile) << "node " << node;
    EXPECT_EQ(doortest::RunsOf(b.data, 100 + node).size(), 1u) << "node " << node;
  }
  for (auto& c : callers) c->Type(e2e::kDown + e2e::kUp + e2e::kEnter);
  EXPECT_TRUE(b.DoorsEnded(static_cast<std::size_t>(n), kTimeoutMs));
  for (int status : b.board->Statuses()) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Debian's telnet daemon behind socat on 127.0.0.1, running a launcher of
// the test's own for every caller instead of login: the launcher does what a
// board does for a native door in a pty (DOOR32.SYS in the node's folder,
// TERM=pc3, SBBSNODE), so the door's connection is telnetd's pty.
struct Telnetd {
  TempDir dir;
  fs::path data = dir.path / "data";
  fs::path node = dir.path / "node1";
  pid_t socat = -1;
  int port = 0;

  Telnetd() {
    fs::create_directories(data);
    fs::create_directories(node);
    board::Caller c;
    c.handle = 999;  // a socket the pty door does not have
    c.user = 31;
    std::ofstream(node / "door32.sys", std::ios::binary) << board::Door32(c);
    const fs::path launcher = dir.path / "launch.sh";
    std::ofstream(launcher) << "#!/bin/sh\nexport TERM=pc3 SBBSNODE=" << node.string() << "/\ncd " << node.string()
                            << "\nexec " << APPGEN_BINARY << " --door " << (node / "door32.sys").string()
                            << " --door-data " << data.string() << "\n";
    fs::permissions(launcher, fs::perms::owner_all);
    port = testsupport::FreePort();
    const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork";
    const std::string exec = "EXEC:/usr/sbin/telnetd -h -E " + launcher.string();
    socat = ::fork();
    if (socat == 0) {
      ::setpgid(0, 0);  // its telnetds and doors go with it at the end
      ::execlp("socat", "socat", listen.c_str(), exec.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Telnetd() {
    ::kill(-socat, SIGKILL);
    ::waitpid(socat, nullptr, 0);
  }

  // socat listens once it has started: connecting tells.
  bool Listening(int timeoutMs) const {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(port));
      const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(s);
      if (ok) return true;
      ::usleep(20'000);
    }
    return false;
  }
};

TEST(TelnetdDoor, ArtistFormThroughInetutilsTelnetd) {
  if (!fs::exists(kTelnet) || !fs::exists("/usr/sbin/telnetd") || ::system("command -v socat >/dev/null") != 0)
    GTEST_SKIP() << "inetutils-telnet, inetutils-telnetd or socat is not installed";
  Telnetd d;
  // The connection that finds socat listening is a caller of its own, gone
  // at once: its door, if telnetd started one, writes nothing.
  ASSERT_TRUE(d.Listening(kTimeoutMs));
  pty::Session::Options o;
  o.term = "ansi";
  o.colorterm = "";
  o.charset = "IBM437";
  o.workingDirectory = d.dir.path.string();
  pty::Session caller({kTelnet, "-8", "-E", "-c", "127.0.0.1", std::to_string(d.port)}, o);
  ASSERT_TRUE(caller.WaitFor(e2e::MenuShown, kTimeoutMs)) << caller.Screen().Text(20);
  EXPECT_EQ(caller.Output().find("\xe2\x96"), std::string::npos) << "UTF-8 on the wire";
  caller.Type(e2e::kEnter + doortest::ArtistTyping());
  fs::path app;
  ASSERT_TRUE(caller.WaitFor([&](const pty::VirtualTerminal&) {
    for (const fs::path& run : doortest::RunsOf(d.data, 31))
      if (Read(run / "kvrn_an.APP") == appgen_files::kArtistFile) return true;
    return false;
  }, kTimeoutMs));
  ASSERT_TRUE(caller.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(17).find("kvrn_an dot app") != std::string::npos;
  }, kTimeoutMs)) << caller.Screen().Text(17);
  cterm::Model model;
  const std::string& out = caller.Output();
  model.Feed(out.substr(out.find('\x1b')));
  EXPECT_EQ(model.Scrolls(), 0);
  EXPECT_EQ(doortest::Differences(model, caller.Screen()), "");
  // The caller hangs up at the thank-you prompt: telnetd closes its pty
  // and the door's hang-up leaves the application as it was.
  caller.Signal(SIGKILL);
  caller.WaitExit(kTimeoutMs);
  EXPECT_EQ(Read(doortest::RunsOf(d.data, 31).back() / "kvrn_an.APP"), appgen_files::kArtistFile);
}

}  // namespace
