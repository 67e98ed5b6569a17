// What the real program does with an application when its run is killed, when
// a form is started again, when two runs share a folder and when the disk is
// full: nothing confirmed is lost and no two applicants' answers are mixed.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "appgen/tests/application_files.h"
#include "tests/e2e_appgen/e2e.h"

namespace e2e {
namespace {

using appgen_files::kArtistHeader;

// Eighteen answers, each a word, and the file they make.
const std::string kTyping =
    "Tallow\rTL\rJon\rMontreal\r555\r123\r4567\r\r\r\rt@x\rnone\r3 years\ransi\rart\rone\rtwo\rthree\r";
const std::string kFile = kArtistHeader +
                          "yOur handle: Tallow\r\n"
                          "yOur alias abb: TL\r\n"
                          "yOur real name: Jon\r\n"
                          "yOur city stateprO: Montreal\r\n"
                          "yOur vOice numbah: 555-123-4567\r\n"
                          "yOur data numbah: --\r\n"
                          "your inet address: t@x\r\n"
                          "Other grOups yOur in: none \r\n"
                          "hOw lOng to draw an ansi: 3 years \r\n"
                          "what else dO yOu dO?: ansi \r\n"
                          "yOur interests: art \r\n"
                          "cOmments?:\r\n"
                          " one \r\n"
                          "two\r\n"
                          "three\r\n";

bool ThanksShown(const pty::VirtualTerminal& t) { return t.Contains("THANKS FOR APPLYiNG"); }

bool Exited0(pty::Session& s) {
  s.Type(kUp + kEnter);
  const int status = s.WaitExit(kTimeoutMs);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(AppgenFileFaults, FormStartedAgainKeepsTheFirstApplicationInTheBackup) {
  TempDir dir;
  {  // an older backup, to be replaced
    std::ofstream(dir.path / "kvrn_an.BAK", std::ios::binary) << "an older application\r\n";
  }
  pty::Session s({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kEnter + kTyping);
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(17).find("kvrn_an dot app") != std::string::npos;
  }, kTimeoutMs));
  s.Type(" ");
  ASSERT_TRUE(s.WaitFor(ThanksShown, kTimeoutMs));
  s.Type(" ");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));
  EXPECT_EQ(dir.Read("kvrn_an.APP"), kFile);
  EXPECT_EQ(dir.Read("kvrn_an.BAK"), "an older application\r\n") << "an empty file replaced nothing";

  // One Enter too many: a new form, and the finished application in the backup.
  s.Type(kEnter);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    return t.Text(5).find("[") != std::string::npos && dir.Read("kvrn_an.APP").empty();
  }, kTimeoutMs));
  EXPECT_EQ(dir.Read("kvrn_an.BAK"), kFile);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "kvrn_an.BAK~"));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "kvrn_ds.BAK"));
}

TEST(AppgenFileFaults, TwoRunsInOneFolderOneApplicationAndOneFaultScreen) {
  TempDir dir;
  pty::Session first({APPGEN_BINARY}, In(dir)), second({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(first.WaitFor(MenuShown, kTimeoutMs));
  ASSERT_TRUE(second.WaitFor(MenuShown, kTimeoutMs));
  first.Type(kEnter + "Tallow\r");
  ASSERT_TRUE(first.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(7).find("[..") != std::string::npos;
  }, kTimeoutMs));

  second.Type(kEnter);
  ASSERT_TRUE(second.WaitForText("the phile kvrn_an.APP cOuld nOt be created:", kTimeoutMs));
  EXPECT_TRUE(second.Screen().Contains("in use by another run"));
  EXPECT_TRUE(second.Screen().Contains("nOthing was written."));
  EXPECT_EQ(dir.Read("kvrn_an.APP"), kArtistHeader + "yOur handle: Tallow\r\n") << "left alone";
  second.Type(" ");
  ASSERT_TRUE(second.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));

  // The first applicant goes on, typing the rest.
  first.Type(kTyping.substr(std::string("Tallow\r").size()));
  ASSERT_TRUE(first.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(17).find("kvrn_an dot app") != std::string::npos;
  }, kTimeoutMs));
  first.Type("  ");
  ASSERT_TRUE(first.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));
  EXPECT_EQ(dir.Read("kvrn_an.APP"), kFile);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "kvrn_an.BAK"));

  // Once the first form has closed its file, the second run may start one;
  // the first application goes to the backup.
  second.Type(kEnter);
  ASSERT_TRUE(second.WaitFor([&](const pty::VirtualTerminal&) { return dir.Read("kvrn_an.APP").empty(); },
                             kTimeoutMs));
  EXPECT_EQ(dir.Read("kvrn_an.BAK"), kFile);
  EXPECT_TRUE(Exited0(first));
}

// A disk that is full: /dev/full, a small tmpfs filled to the last page where
// this process may mount one, or a file-size limit on the program.
enum class Full { DevFull, Tmpfs, FileSizeLimit };
struct FullDisk {
  const char* name;
  Full how;
  const char* reason;
  std::optional<std::string> fileLeft;  // none for /dev/full, which reads as endless zeros
};
void PrintTo(const FullDisk& d, std::ostream* os) { *os << d.name; }

class AppgenDiskFull : public testing::TestWithParam<FullDisk> {};

// A private mount namespace for this test process and the programs it starts,
// so the mount is seen nowhere else and goes with them.
bool MountFullTmpfs(const std::filesystem::path& at, std::string& why) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why = std::string("no mount namespace of its own: ") + std::strerror(errno);
    return false;
  }
  if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4k") != 0) {
    why = std::string("no tmpfs: ") + std::strerror(errno);
    return false;
  }
  std::ofstream filler(at / "filler", std::ios::binary);
  filler << std::string(8192, 'f') << std::flush;  // more than the one page there is
  return true;
}

TEST_P(AppgenDiskFull, FaultScreenInPlaceOfTheThankYouPage) {
  const FullDisk& p = GetParam();
  TempDir dir;
  pty::Session::Options o = In(dir);
  struct Unmount {
    std::filesystem::path at;
    ~Unmount() {
      if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
    }
  } unmount;
  if (p.how == Full::DevFull) {
    std::filesystem::create_symlink("/dev/full", dir.path / "kvrn_an.APP");
  } else if (p.how == Full::Tmpfs) {
    std::string why;
    if (!MountFullTmpfs(dir.path, why)) GTEST_SKIP() << why << "; the other cases stand in";
    unmount.at = dir.path;
  } else {
    o.beforeExec = [] {
      const rlimit limit{100, 100};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the run
    };
  }
  pty::Session s({APPGEN_BINARY}, o);
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kEnter + kTyping);
  bool thanked = false;
  auto watch = [&](const pty::VirtualTerminal& t) { thanked |= ThanksShown(t); };
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    return t.Text(17).find("phile incOmplete!") != std::string::npos;
  }, kTimeoutMs)) << s.Screen().Text(17);
  s.Type(" ");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    watch(t);
    return t.Contains("the phile kvrn_an.APP cOuld nOt be written whOle:");
  }, kTimeoutMs));
  EXPECT_TRUE(s.Screen().Contains(p.reason));
  EXPECT_TRUE(s.Screen().Contains("yOur answers are nOt all in it"));
  s.Type(" ");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    watch(t);
    return MenuWith(1, t);
  }, kTimeoutMs));
  EXPECT_FALSE(thanked);
  if (p.fileLeft) EXPECT_EQ(dir.Read("kvrn_an.APP"), *p.fileLeft);
  EXPECT_TRUE(Exited0(s));
}

INSTANTIATE_TEST_SUITE_P(Faults, AppgenDiskFull,
                         testing::Values(FullDisk{"DevFull", Full::DevFull, "No space left on device", {}},
                                         FullDisk{"Tmpfs", Full::Tmpfs, "No space left on device", ""},
                                         FullDisk{"FileSizeLimit", Full::FileSizeLimit, "File too large",
                                                  kFile.substr(0, 100)}),
                         [](const testing::TestParamInfo<FullDisk>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace e2e
