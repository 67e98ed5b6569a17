// What the forms do when their file cannot be made, cannot be written whole,
// or the run is cut short.
#include <string.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "appgen/tests/appgen_fixture.h"
#include "appgen/tests/application_files.h"
#include "appgen_assets.h"
#include "display/textfile.h"

namespace appgen_test {
namespace {

const std::string kPrompt = "         [press any key tO cOntiue]";

struct Unmakeable {
  const char* name;
  void (*prepare)(AppgenTest&);
  std::string reason;
  bool unprivileged = false;  // the program runs as an ordinary user even under root
};
void PrintTo(const Unmakeable& u, std::ostream* os) { *os << u.name; }

constexpr uid_t kNobody = 65534;

// The superuser passes every permission check, so a run as root gives the
// folder to an unprivileged user and takes on that user's identity as the
// effective one while the program runs: the kernel then checks access as for
// that user. The real and saved identities stay root, so the test gets its
// own back afterwards.
class AsUnprivileged {
 public:
  explicit AsUnprivileged(bool wanted) : dropped_(wanted && ::geteuid() == 0 && ::setresuid(-1, kNobody, -1) == 0) {}
  ~AsUnprivileged() {
    if (dropped_) ::setresuid(-1, 0, -1);
  }
  AsUnprivileged(const AsUnprivileged&) = delete;
  AsUnprivileged& operator=(const AsUnprivileged&) = delete;

 private:
  bool dropped_;
};

void MakeReadOnly(AppgenTest& t) {
  if (::geteuid() == 0) { ASSERT_EQ(::chown(t.dir.c_str(), kNobody, kNobody), 0); }
  std::filesystem::permissions(t.dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
}

class CannotCreate : public AppgenTest, public testing::WithParamInterface<Unmakeable> {};

TEST_P(CannotCreate, MessageScreenThenTheMenuAndNoForm) {
  GetParam().prepare(*this);
  std::size_t atEnter = 0;
  bool paintedWhileBlack = false;
  std::string rows[26];
  Stages({
      [&] {
        atEnter = host.delays.size();
        Key(kEnter);
      },
      [&] {
        for (int r = 1; r <= 25; ++r) rows[r] = Row(r);
        std::vector<unsigned> outThenIn(62, 5);
        outThenIn.insert(outThenIn.end(), 63, 5);
        outThenIn.push_back(1);
        EXPECT_EQ(std::vector<unsigned>(host.delays.begin() + atEnter, host.delays.end()), outThenIn);
        EXPECT_EQ(pc.dac.Registers(), paletteAtStart);
        EXPECT_EQ(PlaneFont(), fontAtStart);
        Key(' ');
      },
      [&] {
        EXPECT_EQ(Row(21, 22, 44), "jump in as an  ansi guy");
        EXPECT_EQ(Highlighted(), 1);
      },
  });
  host.onDelay = [&](unsigned) {
    // The first wait of the fade-in: the message is already on the black screen.
    if (stageDone == 1 && host.delays.size() == atEnter + 62)
      paintedWhileBlack = Row(10).find("cOuld nOt be created") != std::string::npos &&
                          pc.dac.Registers() == std::array<std::uint8_t, 768>{};
  };
  {
    AsUnprivileged user(GetParam().unprivileged);
    EXPECT_EQ(Run(), kKeysRanOut);
  }
  EXPECT_EQ(stageDone, 3u);
  EXPECT_TRUE(paintedWhileBlack);
  EXPECT_EQ(rows[10], std::string(12, ' ') + "the phile kvrn_an.APP cOuld nOt be created:" + std::string(25, ' '));
  EXPECT_EQ(rows[12].substr(12, GetParam().reason.size()), GetParam().reason);
  EXPECT_NE(rows[14].find("nOthing was written."), std::string::npos);
  EXPECT_EQ(rows[24].substr(12, 35), kPrompt);
  std::error_code unreadable;
  EXPECT_FALSE(std::filesystem::is_regular_file(dir / "kvrn_an.APP", unreadable));
  EXPECT_EQ(host.stdoutBytes, "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CannotCreate,
    testing::Values(
        Unmakeable{"FolderOfThatName",
                   [](AppgenTest& t) { std::filesystem::create_directory(t.dir / "kvrn_an.APP"); },
                   ::strerror(EISDIR)},
        Unmakeable{"NoSuchFolder",
                   [](AppgenTest& t) { t.host.workingDirectory = (t.dir / "gone").string(); },
                   ::strerror(ENOENT)},
        Unmakeable{"LinkToItself",
                   [](AppgenTest& t) { std::filesystem::create_symlink("kvrn_an.APP", t.dir / "kvrn_an.APP"); },
                   "a symbolic link, which is not followed"},
        Unmakeable{"ReadOnlyFolder", MakeReadOnly, ::strerror(EACCES), true}),
    [](const testing::TestParamInfo<Unmakeable>& i) { return std::string(i.param.name); });

// A file-size limit, as a full disk does, lets the first bytes in and refuses
// the rest: the answer that did not fit ends the form at once, and the file
// keeps the answers before it whole.
struct FullDisk {
  const char* name;
  int item;
  rlim_t limit;
  int faultAfter;      // the answer after whose Enter the fault screen comes
  std::string fileLeft;
};
void PrintTo(const FullDisk& d, std::ostream* os) { *os << d.name; }

// A file-size limit on this process for a while, and SIGXFSZ ignored so that
// a write past it fails with EFBIG rather than ending the run.
class FileSizeLimited : public AppgenTest {
 protected:
  rlimit before{};
  void (*xfsz)(int) = SIG_DFL;
  void SetUp() override {
    AppgenTest::SetUp();
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  }
  void TearDown() override {
    Lift();
    ::signal(SIGXFSZ, xfsz);
    AppgenTest::TearDown();
  }
  void Limit(rlim_t bytes) {
    const rlimit limit{bytes, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    xfsz = ::signal(SIGXFSZ, SIG_IGN);
  }
  void Lift() { ::setrlimit(RLIMIT_FSIZE, &before); }
};

class DiskFull : public FileSizeLimited, public testing::WithParamInterface<FullDisk> {};

TEST_P(DiskFull, FaultScreenAtTheFirstAnswerThatDidNotFit) {
  const FullDisk& p = GetParam();
  const char* file = p.item == 1 ? "kvrn_an.APP" : "kvrn_ds.APP";
  int answered = 0, faultAfter = 0;
  bool menuAfter = false;
  std::string faultRows[3];
  Screen faultScreen{};
  Font faultFont{};
  std::vector<std::function<void()>> stages = {[&] {
    for (int i = 1; i < p.item; ++i) Extended(kDown);
    Limit(p.limit);
    Key(kEnter);
  }};
  // Each answer "x", one at a time, until the fault screen shows.
  for (int i = 0; i < 20; ++i)
    stages.push_back([&] {
      if (faultAfter != 0) {
        menuAfter = Row(21, 22, 44) == "jump in as an  ansi guy" && Highlighted() == 1;
        stageDone = stageList.size();
      } else if (Row(10).find("cOuld nOt be written whOle") != std::string::npos) {
        faultAfter = answered;
        faultRows[0] = Row(10);
        faultRows[1] = Row(12);
        faultRows[2] = Row(14);
        faultScreen = Snapshot();
        faultFont = PlaneFont();
        Key(' ');
      } else {
        ASSERT_LT(answered, 18) << "the form ended without the fault screen";
        Type("x");
        Key(kEnter);
        ++answered;
      }
    });
  Stages(stages);
  EXPECT_EQ(Run(), kKeysRanOut);
  Lift();
  EXPECT_EQ(faultAfter, p.faultAfter);
  const std::string title = std::string("the phile ") + file + " cOuld nOt be written whOle:";
  EXPECT_EQ(faultRows[0], std::string(12, ' ') + title + std::string(68 - title.size(), ' '));
  EXPECT_EQ(faultRows[1].substr(12, 14), "File too large");
  EXPECT_NE(faultRows[2].find("yOur answers are nOt all in it: fill in the fOrm again elsewhere."),
            std::string::npos);
  EXPECT_EQ(faultFont, fontAtStart) << "in the VGA's own font";
  const auto& thanks = p.item == 1 ? appgen::artistThanksScreen : appgen::distroThanksScreen;
  EXPECT_NE(faultScreen[2 * (8 * 80 + 12)], thanks.bytes[2 * (8 * 80 + 12)]) << "no thank-you page";
  EXPECT_TRUE(menuAfter) << "the menu after the fault screen";
  EXPECT_EQ(File(file), p.fileLeft);
  EXPECT_FALSE(HeldOpen(file));
}

// The artist file with every answer "x", answer by answer.
const std::string kArtistX[] = {appgen_files::kArtistHeader,  // 39 bytes
                                "yOur handle: x\r\n",         // to 55
                                "yOur alias abb: x\r\n",      // 74
                                "yOur real name: x\r\n",      // 93
                                "yOur city stateprO: x\r\n",  // 116
                                "yOur vOice numbah: x-",      // 137
                                "x-"};                        // 139
std::string ArtistX(int pieces) {
  std::string s;
  for (int i = 0; i < pieces; ++i) s += kArtistX[i];
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFull,
    testing::Values(
        // The header goes with the first answer.
        FullDisk{"InTheHeader", 1, 20, 1, ""},
        FullDisk{"InTheFirstAnswer", 1, 45, 1, ArtistX(1)},
        FullDisk{"InTheFourthAnswer", 1, 100, 4, ArtistX(4)},
        FullDisk{"AtTheEndOfTheThirdAnswer", 1, 93, 4, ArtistX(4)},
        FullDisk{"NothingMoreFits", 1, 116, 5, ArtistX(5)},
        // A phone number's parts are answers of their own: the file may end
        // after the first part, whole, but in the middle of its line.
        FullDisk{"InAPhoneNumbersSecondPart", 1, 138, 6, ArtistX(6)},
        FullDisk{"DistroInTheSecondAnswer", 2, 60, 2, appgen_files::kDistroHeader + "yOur alias: x\r\n"}),
    [](const testing::TestParamInfo<FullDisk>& i) { return std::string(i.param.name); });

// What an interrupted form leaves to an emergency flush (the one a terminal
// host's signal handler calls): the form hands every answer to its file as it
// is given, so a flush in the middle of the form puts all answered so far on
// disk. The handler itself is driven in the end-to-end tests.
TEST_F(AppgenTest, EmergencyFlushInTheMiddleOfAFormWritesEveryAnswerSoFar) {
  std::string onDisk;
  Stages({
      [&] {
        Extended(kDown);
        Key(kEnter);
      },
      [&] { Type("Sysop\r4\rNode\r"); },
      [&] {
        dos::FlushOpenFilesNow();
        onDisk = File("kvrn_ds.APP");
      },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(onDisk,
            appgen_files::kDistroHeader +
            "yOur alias: Sysop\r\n"
            "numbah Of nOdes: 4\r\n"
            "bOard name: Node\r\n");
}

// The whole form pasted at once, with an earlier application on disk and a
// file-size limit that stops it in the third answer: the keys after the
// failed answer were typed before the fault screen showed, and neither
// dismiss it nor start the form again from the menu. A form started again
// on purpose in the same run leaves the backup, the earlier application, as
// it is: what the cut form left is no application.
TEST_F(FileSizeLimited, TypedAheadKeysDoNotActAfterAFaultScreen) {
  const std::string earlier = appgen_files::kArtistHeader + "yOur handle: earlier\r\n";
  std::ofstream(dir / "kvrn_an.APP", std::ios::binary) << earlier;
  std::string title, bakAtFault, bakAfterRestart, appAfterRestart;
  bool menuAfter = false, formAgain = false;
  Stages({
      [&] {
        Limit(80);
        Key(kEnter);
        for (const char* answer : {"4567", "ansi/code", "Jon", "Montreal", "555", "123", "4567"}) {
          Type(answer);
          Key(kEnter);
        }
        Repeat(kEnter, 21);
      },
      [&] {
        title = Row(10);
        bakAtFault = File("kvrn_an.BAK");
        Key(' ');
      },
      [&] {
        menuAfter = Row(21, 22, 44) == "jump in as an  ansi guy" && Highlighted() == 1;
        Lift();
        Key(kEnter);
      },
      [&] {
        formAgain = Row(6, 9, 9) == "[";
        bakAfterRestart = File("kvrn_an.BAK");
        appAfterRestart = File("kvrn_an.APP");
      },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_NE(title.find("the phile kvrn_an.APP cOuld nOt be written whOle:"), std::string::npos) << title;
  EXPECT_EQ(bakAtFault, earlier);
  EXPECT_TRUE(menuAfter) << "the fault screen waited for a key typed after it showed";
  EXPECT_TRUE(formAgain);
  EXPECT_EQ(bakAfterRestart, earlier) << "the backup this run made is kept";
  EXPECT_EQ(appAfterRestart, "");
}

// The file removed from outside during a form (its folder deleted, say):
// the applicant is told it is gone, on a fault screen, and never thanked for
// a file that has no name; the run says so in its status.
TEST_F(AppgenTest, FileRemovedFromOutsideIsToldAndNeverThanked) {
  const struct {
    const char* name;
    int item;
    int removeAfter;  // answers typed before the file is removed; 99: at the prompt after the last
  } cases[] = {
      {"artist, mid-form", 1, 2},
      {"distro, mid-form", 2, 1},
      {"distro, before its thank-you page", 2, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir here;
    host.workingDirectory = here.path.string();
    const char* file = c.item == 1 ? "kvrn_an.APP" : "kvrn_ds.APP";
    int answered = 0;
    bool removed = false, thanked = false;
    std::string title, reason;
    std::vector<std::function<void()>> stages = {[&] {
      if (c.item == 2) Extended(kDown);
      Key(kEnter);
    }};
    for (int i = 0; i < 24; ++i)
      stages.push_back([&] {
        thanked |= Row(9).find("THANKS") != std::string::npos;
        if (Row(10).find("is gOne") != std::string::npos) {
          title = Row(10);
          reason = Row(12);
          Key(' ');
          Extended(kUp);
          Key(kEnter);  // the menu's last item
          stageDone = stageList.size();
          return;
        }
        const bool atPrompt = Row(18, 45, 51) == (c.item == 1 ? "kvrn_an" : "kvrn_ds");
        if (!removed && (answered == c.removeAfter || (c.removeAfter == 99 && atPrompt))) {
          std::filesystem::remove(here.path / file);
          removed = true;
        }
        Type("x");
        Key(kEnter);
        ++answered;
      });
    Stages(stages);
    stageDone = 0;
    const int status = Run();
    EXPECT_EQ(status, 1) << "a form lost its answers";
    EXPECT_TRUE(removed);
    EXPECT_FALSE(thanked);
    EXPECT_NE(title.find(std::string("the phile ") + file + " is gOne:"), std::string::npos) << title;
    EXPECT_NE(reason.find("remOved frOm Outside"), std::string::npos) << reason;
    EXPECT_FALSE(std::filesystem::exists(here.path / file));
  }
}

}  // namespace
}  // namespace appgen_test
