// appgen as a standard-I/O door reached over SSH: Debian's OpenSSH server,
// started by the test on 127.0.0.1 with its own host key and configuration,
// lets a caller in with the key made for them, whose authorized_keys line
// runs the door as a board's SSH front end does (restrict,pty,command=...,
// the node's DOOR32.SYS written before); the caller is Debian's ssh client
// in a terminal that shows code page 437.
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "appgen/tests/application_files.h"
#include "tests/door/board.h"
#include "tests/door/door_test_support.h"
#include "tests/e2e_appgen/e2e.h"
#include "tests/real_terminals/sshd.h"
#include "tests/support/child_wait.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr int kTimeoutMs = 60000;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The board: node 1's folder with the caller's DOOR32.SYS, the data folder,
// and sshd running the door for the caller's key.
struct SshBoard {
  TempDir dir;
  fs::path data = dir.path / "data";
  fs::path node = dir.path / "node1";
  fs::path status = dir.path / "door.status";
  std::unique_ptr<real_terminals::Sshd> sshd;

  // `frontEnd`: --forward (the door dealt a board's hang-up) or --stay.
  explicit SshBoard(const std::string& frontEnd) {
    fs::create_directories(data);
    fs::create_directories(node);
    board::Caller c;
    c.handle = 517;  // the board's socket, not the door's: the door has sshd's pty
    c.user = 42;
    c.alias = "SSHCALLER";
    c.node = 1;
    std::ofstream(node / "door32.sys", std::ios::binary) << board::Door32(c);
    const std::string command = std::string(SSH_FRONT_END) + " " + frontEnd + " " + status.string() + " " + APPGEN_BINARY +
                                " --door " + (node / "door32.sys").string() + " --door-data " + data.string();
    sshd = std::make_unique<real_terminals::Sshd>(dir.path / "sshd", "restrict,pty,command=\"" + command + "\"");
  }

  // The caller: ssh with no escape character (every byte is the caller's),
  // 8-bit, in a terminal that reads code page 437.
  std::unique_ptr<pty::Session> Dial() const {
    const passwd* me = ::getpwuid(::getuid());
    std::vector<std::string> argv = sshd->SshArgv();
    for (const char* a : {"-e", "none", "-t"}) argv.push_back(a);
    argv.push_back(std::string(me ? me->pw_name : "root") + "@127.0.0.1");
    pty::Session::Options o;
    o.term = "ansi";
    o.colorterm = "";
    o.charset = "IBM437";
    o.workingDirectory = dir.path.string();
    return std::make_unique<pty::Session>(argv, o);
  }

  fs::path App(const char* name) const {
    const auto runs = doortest::RunsOf(data, 42);
    return runs.size() == 1 ? runs[0] / name : fs::path();
  }
  // The door's wait(2) status once the front end has written it.
  bool DoorEnded(int& doorStatus) const {
    for (const long long end = testsupport::MonotonicUs() + kTimeoutMs * 1000LL; testsupport::MonotonicUs() < end;
         ::usleep(20'000)) {
      if (fs::exists(status)) {
        doorStatus = std::stoi(Read(status));
        return true;
      }
    }
    return false;
  }
};

bool Installed() {
  for (const char* p : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"})
    if (::access(p, X_OK) != 0) return false;
  return true;
}

// A whole artist form over SSH lands whole in the caller's folder; then the
// caller starts a distro form and hangs up (the ssh client killed): the
// front end deals the door the board's hang-up, which ends it at once, the
// second file holding every confirmed answer and nothing more.
TEST(SshDoor, ArtistFormOverSshThenHangUp) {
  if (!Installed()) GTEST_SKIP() << "OpenSSH is not installed: tools/install_packages.sh installs openssh-server";
  SshBoard b("--forward");
  auto caller = b.Dial();
  ASSERT_TRUE(caller->WaitFor(e2e::MenuShown, kTimeoutMs))
      << "no menu over ssh; sshd said: " << b.sshd->Log() << "\nrow 21: " << caller->Screen().Text(20);
  EXPECT_EQ(caller->Output().find("\xe2\x96"), std::string::npos) << "UTF-8 on the wire";
  caller->Type(e2e::kEnter + doortest::ArtistTyping());
  ASSERT_TRUE(caller->WaitFor([&](const pty::VirtualTerminal&) {
    return Read(b.App("kvrn_an.APP")) == appgen_files::kArtistFile;
  }, kTimeoutMs)) << Read(b.App("kvrn_an.APP"));
  ASSERT_TRUE(caller->WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(17).find("kvrn_an dot app") != std::string::npos;
  }, kTimeoutMs)) << caller->Screen().Text(17);
  // What came through ssh is what CTerm would show of it: never a scroll.
  cterm::Model model;
  const std::string& out = caller->Output();
  model.Feed(out.substr(out.find('\x1b')));
  EXPECT_EQ(model.Scrolls(), 0);
  EXPECT_EQ(doortest::Differences(model, caller->Screen()), "");

  // A cursor key: its first code ends the form screen, its second the
  // thank-you page; the menu comes back on its first item.
  caller->Type(e2e::kDown);
  ASSERT_TRUE(caller->WaitFor([](const pty::VirtualTerminal& t) { return e2e::MenuWith(1, t); }, kTimeoutMs))
      << caller->Screen().Text(21);
  caller->Type(e2e::kDown + e2e::kEnter + "Tallow\r");
  ASSERT_TRUE(caller->WaitFor([&](const pty::VirtualTerminal&) {
    return Read(b.App("kvrn_ds.APP")).find("Tallow\r\n") != std::string::npos;
  }, kTimeoutMs)) << Read(b.App("kvrn_ds.APP"));
  caller->Signal(SIGKILL);
  caller->WaitExit(kTimeoutMs);
  int door = -1;
  ASSERT_TRUE(b.DoorEnded(door)) << "the door did not end after the hang-up; sshd said: " << b.sshd->Log();
  EXPECT_TRUE(WIFSIGNALED(door) && WTERMSIG(door) == SIGHUP) << door;
  EXPECT_EQ(Read(b.App("kvrn_an.APP")), appgen_files::kArtistFile);
  EXPECT_EQ(Read(b.App("kvrn_ds.APP")), appgen_files::kDistroHeader + "yOur alias: Tallow\r\n");
  // The run's folder holds the two applications, nothing half made beside.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(b.App("kvrn_an.APP").parent_path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kvrn_an.APP", "kvrn_ds.APP"}));
}

// A front end that only waits: the kernel hangs up the pty sshd closes but
// signals only the session's leader, so the door learns of the hang-up from
// its terminal alone, and ends as a closed socket ends it (status 129), the
// answers kept.
TEST(SshDoor, HangUpUnderAFrontEndThatOnlyWaits) {
  if (!Installed()) GTEST_SKIP() << "OpenSSH is not installed: tools/install_packages.sh installs openssh-server";
  SshBoard b("--stay");
  auto caller = b.Dial();
  ASSERT_TRUE(caller->WaitFor(e2e::MenuShown, kTimeoutMs)) << "sshd said: " << b.sshd->Log();
  caller->Type(e2e::kEnter + "Tallow\r");
  ASSERT_TRUE(caller->WaitFor([&](const pty::VirtualTerminal&) {
    return Read(b.App("kvrn_an.APP")).find("Tallow\r\n") != std::string::npos;
  }, kTimeoutMs)) << Read(b.App("kvrn_an.APP"));
  caller->Signal(SIGKILL);
  caller->WaitExit(kTimeoutMs);
  int door = -1;
  ASSERT_TRUE(b.DoorEnded(door)) << "the door did not notice the hang-up";
  EXPECT_TRUE(WIFEXITED(door) && WEXITSTATUS(door) == 129) << door;
  EXPECT_EQ(Read(b.App("kvrn_an.APP")), appgen_files::kArtistHeader + "yOur handle: Tallow\r\n");
}

}  // namespace
