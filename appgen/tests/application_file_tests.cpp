// How a form takes its application file: every answer on disk once confirmed,
// an earlier application kept in the backup before the file is emptied, and
// the file locked against every other run while the form holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>

#include "appgen/tests/appgen_fixture.h"
#include "appgen/tests/application_files.h"

namespace appgen_test {
namespace {

using appgen_files::kDistroHeader;

// What each of the 18 answers adds to the distro file, in field order.
struct Piece {
  const char* typed;
  const char* written;
};
const Piece kDistroPieces[18] = {
    {"Sysop", "yOur alias: Sysop\r\n"},
    {"4", "numbah Of nOdes: 4\r\n"},
    {"Node", "bOard name: Node\r\n"},
    {"Turku", "yOur city state/prO: Turku\r\n"},
    {"555", "yOur vOice numbah: 555-"},
    {"123", "123-"},
    {"4567", "4567\r\n"},
    {"", "yOur main data numbah: -"},
    {"9", "9-"},
    {"", "\r\n"},
    {"b@x", "your inet address: b@x\r\n"},
    {"none", "Other grOups yOur in: none \r\n"},
    {"2 yrs", "hOw lOng has da bOard been up: 2 yrs \r\n"},
    {"2 gig", "max storage: 2 gig \r\n"},
    {"28800", "max speed: 28800 \r\n"},
    {"hi", "aff/cOmments?:\r\n hi \r\n"},
    {"", "\r\n"},
    {"bye", "bye\r\n"},
};

TEST_F(AppgenTest, EveryAnswerIsOnDiskAsSoonAsItIsConfirmed) {
  std::vector<std::string> onDisk;
  std::vector<std::function<void()>> stages = {[&] {
    Extended(kDown);
    Key(kEnter);
  }};
  for (const Piece& piece : kDistroPieces)
    stages.push_back([&] {
      onDisk.push_back(File("kvrn_ds.APP"));
      Type(piece.typed);
      Key(kEnter);
    });
  stages.push_back([&] { onDisk.push_back(File("kvrn_ds.APP")); });
  Stages(stages);
  EXPECT_EQ(Run(), kKeysRanOut);
  ASSERT_EQ(onDisk.size(), 19u);
  EXPECT_EQ(onDisk[0], "") << "the header waits for the first answer";
  std::string expected = kDistroHeader;
  for (int i = 0; i < 18; ++i) {
    expected += kDistroPieces[i].written;
    EXPECT_EQ(onDisk[i + 1], expected) << "after answer " << i + 1;
  }
}

// The files in the folder before a form starts, and the backup once it has.
struct Earlier {
  const char* name;
  int item;  // 1 artist, 2 distro
  std::optional<std::string> application, backup, backupAfter;
};
void PrintTo(const Earlier& e, std::ostream* os) { *os << e.name; }

class Backup : public AppgenTest, public testing::WithParamInterface<Earlier> {};

TEST_P(Backup, EarlierApplicationKeptBeforeTheFileIsEmptied) {
  const Earlier& p = GetParam();
  const char* app = p.item == 1 ? "kvrn_an.APP" : "kvrn_ds.APP";
  const char* bak = p.item == 1 ? "kvrn_an.BAK" : "kvrn_ds.BAK";
  const char* other = p.item == 1 ? "kvrn_ds.BAK" : "kvrn_an.BAK";
  if (p.application) std::ofstream(dir / app, std::ios::binary) << *p.application;
  if (p.backup) std::ofstream(dir / bak, std::ios::binary) << *p.backup;
  std::string atFirstField;
  bool backupThere = false;
  std::string backupAt;
  Stages({
      [&] {
        if (p.item == 2) Extended(kDown);
        Key(kEnter);
      },
      [&] {
        atFirstField = File(app);
        backupThere = Exists(bak);
        backupAt = File(bak);
      },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(stageDone, 2u);
  EXPECT_EQ(atFirstField, "");
  EXPECT_EQ(backupThere, p.backupAfter.has_value());
  if (p.backupAfter) EXPECT_EQ(backupAt, *p.backupAfter);
  EXPECT_FALSE(Exists(other));
  EXPECT_FALSE(Exists((std::string(bak) + "~").c_str()));
}

// Bytes of every kind: CP437 art, a NUL, DOS's end-of-file mark, bare CR and LF.
const std::string kOddBytes = std::string("\x09\xFA\xF9\xC4 x\0y\x1A\r\n\rz\n\xFF", 14);

INSTANTIATE_TEST_SUITE_P(
    Files, Backup,
    testing::Values(Earlier{"ArtistApplicationKept", 1, kOddBytes, std::nullopt, kOddBytes},
                    Earlier{"DistroApplicationKept", 2, kOddBytes, std::nullopt, kOddBytes},
                    Earlier{"OlderBackupReplaced", 1, "newer\r\n", std::string(5000, 'o'), "newer\r\n"},
                    Earlier{"LargeApplicationWhole", 2, std::string(70000, 'L'), "old", std::string(70000, 'L')},
                    Earlier{"EmptyFileReplacesNoBackup", 1, "", "older", "older"},
                    Earlier{"NoFileNoBackup", 2, std::nullopt, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<Earlier>& i) { return std::string(i.param.name); });

// The fault screen's three texts, and the menu after a key.
struct FaultShown {
  std::string title, reason, consequence;
  bool menuAfter = false;
};

FaultShown StartExpectingFault(AppgenTest& t) {
  FaultShown shown;
  t.Stages({
      [&] { t.Key(kEnter); },
      [&] {
        shown.title = t.Row(10);
        shown.reason = t.Row(12);
        shown.consequence = t.Row(14);
        t.Key(' ');
      },
      [&] { shown.menuAfter = t.Row(21, 22, 44) == "jump in as an  ansi guy" && t.Highlighted() == 1; },
  });
  EXPECT_EQ(t.Run(), kKeysRanOut);
  EXPECT_EQ(t.stageDone, 3u);
  return shown;
}

std::string At13(const std::string& text) { return std::string(12, ' ') + text + std::string(68 - text.size(), ' '); }

TEST_F(AppgenTest, BackupThatCannotBeMadeLeavesTheApplicationAsItWas) {
  std::ofstream(dir / "kvrn_an.APP", std::ios::binary) << kOddBytes;
  std::filesystem::create_directory(dir / "kvrn_an.BAK");
  const FaultShown shown = StartExpectingFault(*this);
  EXPECT_EQ(shown.title, At13("the phile kvrn_an.BAK cOuld nOt be created:"));
  EXPECT_EQ(shown.reason, At13("Is a directory"));
  EXPECT_EQ(shown.consequence, At13("yOur last applicatiOn is left as it was."));
  EXPECT_TRUE(shown.menuAfter);
  EXPECT_EQ(File("kvrn_an.APP"), kOddBytes);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "kvrn_an.BAK"));
  EXPECT_FALSE(Exists("kvrn_an.BAK~"));
  EXPECT_FALSE(HeldOpen("kvrn_an.APP"));
}

// Another run's lock, as the test holds it: a descriptor of its own with flock.
struct OtherRun {
  int fd = -1;
  explicit OtherRun(const std::filesystem::path& file) {
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~OtherRun() {
    if (fd >= 0) ::close(fd);
  }
};

TEST_F(AppgenTest, FileInUseByAnotherRunIsLeftAlone) {
  std::ofstream(dir / "kvrn_an.APP", std::ios::binary) << "another applicant's answers\r\n";
  OtherRun other(dir / "kvrn_an.APP");
  ASSERT_GE(other.fd, 0);
  const FaultShown shown = StartExpectingFault(*this);
  EXPECT_EQ(shown.title, At13("the phile kvrn_an.APP cOuld nOt be created:"));
  EXPECT_EQ(shown.reason, At13("in use by another run"));
  EXPECT_EQ(shown.consequence, At13("nOthing was written."));
  EXPECT_TRUE(shown.menuAfter);
  EXPECT_EQ(File("kvrn_an.APP"), "another applicant's answers\r\n");
  EXPECT_FALSE(Exists("kvrn_an.BAK"));
}

// A device is shared by every run on the machine: its lock would turn away
// a run in any other folder.
TEST_F(AppgenTest, DeviceIsNotLocked) {
  std::filesystem::create_symlink("/dev/null", dir / "kvrn_an.APP");
  OtherRun other("/dev/null");
  ASSERT_GE(other.fd, 0);
  std::string nameRow;
  Stages({
      [&] { Key(kEnter); },
      [&] { Repeat(kEnter, 18); },
      [&] { nameRow = Row(18, 45, 59); },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(nameRow, "kvrn_an dot app");
}

// Whether another run could take the file now.
bool Free(const std::filesystem::path& file) {
  OtherRun probe(file);
  return probe.fd >= 0;
}

TEST_F(AppgenTest, FormHoldsItsLockFromOpeningToClosing) {
  std::vector<std::string> lockedAt;
  auto note = [&](const char* where, const char* file) {
    if (!Free(dir / file)) lockedAt.push_back(where);
  };
  Stages({
      [&] { Key(kEnter); },
      [&] {
        note("artist first field", "kvrn_an.APP");
        Repeat(kEnter, 18);
      },
      [&] {
        note("artist prompt", "kvrn_an.APP");
        Key(' ');
      },
      [&] {
        note("artist thanks", "kvrn_an.APP");
        Key(' ');
      },
      [&] {
        Extended(kDown);
        Key(kEnter);
      },
      [&] {
        note("distro first field", "kvrn_ds.APP");
        Repeat(kEnter, 18);
      },
      [&] {
        note("distro prompt", "kvrn_ds.APP");
        Key(' ');
      },
      [&] {
        note("distro thanks", "kvrn_ds.APP");
        Key(' ');
      },
      [&] { note("menu", "kvrn_ds.APP"); },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(stageDone, 9u);
  EXPECT_EQ(lockedAt, (std::vector<std::string>{"artist first field", "distro first field", "distro prompt",
                                                "distro thanks"}));
}

}  // namespace
}  // namespace appgen_test
