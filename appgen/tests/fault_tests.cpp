// What the forms do when their file cannot be made, cannot be written whole,
// or the run is cut short.
#include <string.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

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
  int error;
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
  if (::geteuid() == 0) ASSERT_EQ(::chown(t.dir.c_str(), kNobody, kNobody), 0);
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
  EXPECT_EQ(rows[12].substr(12, std::strlen(::strerror(GetParam().error))), ::strerror(GetParam().error));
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
                   [](AppgenTest& t) { std::filesystem::create_directory(t.dir / "kvrn_an.APP"); }, EISDIR},
        Unmakeable{"NoSuchFolder",
                   [](AppgenTest& t) { t.host.workingDirectory = (t.dir / "gone").string(); }, ENOENT},
        Unmakeable{"LinkToItself",
                   [](AppgenTest& t) { std::filesystem::create_symlink("kvrn_an.APP", t.dir / "kvrn_an.APP"); },
                   ELOOP},
        Unmakeable{"ReadOnlyFolder", MakeReadOnly, EACCES, true}),
    [](const testing::TestParamInfo<Unmakeable>& i) { return std::string(i.param.name); });

// A full disk: /dev/full takes the open and refuses every write. A file-size
// limit lets the first bytes in and refuses the rest.
struct FullDisk {
  const char* name;
  int item;
  const char* file;
  std::string answer;  // each of the 18
  rlim_t limit;        // 0: the file is /dev/full
  const char* reason;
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

TEST_P(DiskFull, FaultScreenInPlaceOfTheThankYouPage) {
  const FullDisk& p = GetParam();
  if (p.limit == 0) std::filesystem::create_symlink("/dev/full", dir / p.file);
  std::string nameRow, faultRows[3], afterRow10;
  Screen faultScreen{};
  Font faultFont{};
  Stages({
      [&] {
        for (int i = 1; i < p.item; ++i) Extended(kDown);
        Key(kEnter);
      },
      [&] {
        if (p.limit != 0) Limit(p.limit);
        for (int i = 0; i < 18; ++i) {
          Type(p.answer);
          Key(kEnter);
        }
      },
      [&] {
        nameRow = Row(18, 45, 61);
        Key(' ');
      },
      [&] {
        faultRows[0] = Row(10);
        faultRows[1] = Row(12);
        faultRows[2] = Row(14);
        faultScreen = Snapshot();
        faultFont = PlaneFont();
        Key(' ');
      },
      [&] { afterRow10 = Row(10); },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  Lift();
  EXPECT_EQ(stageDone, 5u);
  EXPECT_EQ(nameRow, "phile incOmplete!");
  const std::string title = std::string("the phile ") + p.file + " cOuld nOt be written whOle:";
  EXPECT_EQ(faultRows[0], std::string(12, ' ') + title + std::string(68 - title.size(), ' '));
  EXPECT_EQ(faultRows[1].substr(12, std::strlen(p.reason)), p.reason);
  EXPECT_NE(faultRows[2].find("yOur answers are nOt all in it: fill in the fOrm again elsewhere."),
            std::string::npos);
  EXPECT_EQ(faultFont, fontAtStart) << "in the VGA's own font";
  const auto& thanks = p.item == 1 ? appgen::artistThanksScreen : appgen::distroThanksScreen;
  EXPECT_NE(faultScreen[2 * (8 * 80 + 12)], thanks.bytes[2 * (8 * 80 + 12)]) << "no thank-you page";
  EXPECT_EQ(afterRow10.find("cOuld nOt be"), std::string::npos) << "the menu after the fault screen";
  EXPECT_EQ(Row(21, 22, 44), "jump in as an  ansi guy");
  if (p.limit != 0) EXPECT_EQ(File(p.file), p.fileLeft);
  EXPECT_FALSE(HeldOpen(p.file));
}

const std::string kArtistStart =
    appgen_files::kArtistHeader +
    "yOur handle: x\r\nyOur alias abb: x\r\nyOur real name: x\r\nyOur city stateprO: x\r\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFull,
    testing::Values(
        // The artist's file is closed before the prompt, the distro's stays open.
        FullDisk{"ArtistClosedBeforeThePrompt", 1, "kvrn_an.APP", "x", 0, "No space left on device", ""},
        // Answers that would have filled the 512-byte buffer several times.
        FullDisk{"DistroBufferWrittenDuringTheFields", 2, "kvrn_ds.APP", std::string(33, 'y'), 0,
                 "No space left on device", ""},
        FullDisk{"DistroShortAnswersWrittenBeforeItsName", 2, "kvrn_ds.APP", "y", 0, "No space left on device", ""},
        // The limit falls inside the fourth answer: the first three stay whole.
        FullDisk{"ArtistFileSizeLimit", 1, "kvrn_an.APP", "x", 100, "File too large", kArtistStart.substr(0, 100)}),
    [](const testing::TestParamInfo<FullDisk>& i) { return std::string(i.param.name); });

// Room on the disk again after a write has failed: the later answers do not
// follow the cut one, which would leave a gap in the middle of the file.
TEST_F(FileSizeLimited, NothingIsWrittenAfterAFailedWrite) {
  Stages({
      [&] { Key(kEnter); },
      [&] {
        Limit(100);  // inside the fourth answer
        for (int i = 0; i < 4; ++i) {
          Type("x");
          Key(kEnter);
        }
      },
      [&] {
        Lift();
        for (int i = 4; i < 18; ++i) {
          Type("x");
          Key(kEnter);
        }
      },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(stageDone, 3u);
  EXPECT_EQ(Row(18, 45, 61), "phile incOmplete!");
  EXPECT_EQ(File("kvrn_an.APP"), kArtistStart.substr(0, 100));
}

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

}  // namespace
}  // namespace appgen_test
