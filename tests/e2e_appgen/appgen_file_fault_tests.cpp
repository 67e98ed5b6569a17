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
#include <iostream>
#include <random>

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

// Left through the menu's last item: 0, or 1 when a form lost answers.
bool ExitedWith(pty::Session& s, int code) {
  s.Type(kUp + kEnter);
  const int status = s.WaitExit(kTimeoutMs);
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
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
  EXPECT_TRUE(ExitedWith(first, 0));
}

// A disk that is full: a small tmpfs filled to the last page where this
// process may mount one, or a file-size limit on the program at an offset
// anywhere in the file. The answer that does not fit ends the form at once
// with the fault screen, and the file holds the answers before it, whole.
enum class Full { Tmpfs, FileSizeLimit };
struct FullDisk {
  const char* name;
  Full how;
  rlim_t limit;  // for a file-size limit; ~0: a random one, told in the test's output
};
void PrintTo(const FullDisk& d, std::ostream* os) { *os << d.name; }

// The answers of kTyping one by one, and what each adds to the file.
struct Answer {
  std::string typed, written;
};
const Answer kAnswers[18] = {
    {"Tallow", "yOur handle: Tallow\r\n"}, {"TL", "yOur alias abb: TL\r\n"}, {"Jon", "yOur real name: Jon\r\n"},
    {"Montreal", "yOur city stateprO: Montreal\r\n"}, {"555", "yOur vOice numbah: 555-"}, {"123", "123-"},
    {"4567", "4567\r\n"}, {"", "yOur data numbah: -"}, {"", "-"}, {"", "\r\n"},
    {"t@x", "your inet address: t@x\r\n"}, {"none", "Other grOups yOur in: none \r\n"},
    {"3 years", "hOw lOng to draw an ansi: 3 years \r\n"}, {"ansi", "what else dO yOu dO?: ansi \r\n"},
    {"art", "yOur interests: art \r\n"}, {"one", "cOmments?:\r\n one \r\n"}, {"two", "two\r\n"},
    {"three", "three\r\n"}};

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

TEST_P(AppgenDiskFull, FaultScreenAtTheFirstAnswerThatDidNotFit) {
  const FullDisk& p = GetParam();
  TempDir dir;
  pty::Session::Options o = In(dir);
  struct Unmount {
    std::filesystem::path at;
    ~Unmount() {
      if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
    }
  } unmount;
  rlim_t limit = p.limit;
  if (p.how == Full::Tmpfs) {
    std::string why;
    if (!MountFullTmpfs(dir.path, why)) GTEST_SKIP() << why << "; the other cases stand in";
    unmount.at = dir.path;
    limit = 0;  // not a byte fits
  } else {
    if (limit == ~rlim_t{0}) {
      std::random_device random;
      limit = random() % kFile.size();
      std::cout << "file-size limit " << limit << "\n";
    }
    o.beforeExec = [limit] {
      const rlimit fsize{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &fsize);
      ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the run
    };
  }
  // Independently of the program: the answer that does not fit, and the
  // whole answers before it; the header is kept where it fits by itself.
  std::string expected = kArtistHeader;
  int failing = 0;
  while (failing < 18 && expected.size() + kAnswers[failing].written.size() <= limit)
    expected += kAnswers[failing++].written;
  if (expected.size() > limit) expected.clear();
  ASSERT_LT(failing, 18) << "the limit must fall inside the file";

  pty::Session s({APPGEN_BINARY}, o);
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kEnter);
  const char* faultTitle = "the phile kvrn_an.APP cOuld nOt be written whOle:";
  for (int i = 0; i < failing; ++i) {
    s.Type(kAnswers[i].typed + kEnter);
    std::string sofar = kArtistHeader;
    for (int k = 0; k <= i; ++k) sofar += kAnswers[k].written;
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return t.Contains(faultTitle) || dir.Read("kvrn_an.APP") == sofar; },
                          kTimeoutMs));
    ASSERT_FALSE(s.Screen().Contains(faultTitle)) << "fault screen after answer " << i + 1;
  }
  s.Type(kAnswers[failing].typed + kEnter);
  ASSERT_TRUE(s.WaitForText(faultTitle, kTimeoutMs)) << "after answer " << failing + 1;
  EXPECT_TRUE(s.Screen().Contains(p.how == Full::Tmpfs ? "No space left on device" : "File too large"));
  EXPECT_TRUE(s.Screen().Contains("yOur answers are nOt all in it"));
  EXPECT_EQ(dir.Read("kvrn_an.APP"), expected);
  bool thanked = false;
  s.Type(" ");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    thanked |= ThanksShown(t);
    return MenuWith(1, t);
  }, kTimeoutMs));
  EXPECT_FALSE(thanked);
  EXPECT_EQ(dir.Read("kvrn_an.APP"), expected);
  EXPECT_TRUE(ExitedWith(s, 1)) << "answers were lost";
}

INSTANTIATE_TEST_SUITE_P(Faults, AppgenDiskFull,
                         testing::Values(FullDisk{"Tmpfs", Full::Tmpfs, 0},
                                         FullDisk{"LimitInTheHeader", Full::FileSizeLimit, 20},
                                         FullDisk{"LimitInTheFirstAnswer", Full::FileSizeLimit, 50},
                                         FullDisk{"LimitInTheThirdAnswer", Full::FileSizeLimit, 90},
                                         FullDisk{"LimitJustAfterAPhoneNumber", Full::FileSizeLimit, 166},
                                         FullDisk{"LimitInTheComments", Full::FileSizeLimit, 340},
                                         FullDisk{"LimitAnywhere", Full::FileSizeLimit, ~rlim_t{0}}),
                         [](const testing::TestParamInfo<FullDisk>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace e2e
