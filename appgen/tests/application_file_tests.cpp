// How a form takes its application file: every answer on disk once confirmed,
// an earlier application kept in the backup before the file is emptied, and
// the file locked against every other run while the form holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>

#include "appgen/application_file.h"
#include "appgen/tests/appgen_fixture.h"
#include "display/textfile.h"
#include "appgen/tests/application_files.h"
#include "tests/support/temp_dir.h"

namespace appgen_test {
namespace {

using appgen_files::kDistroHeader;

// What each of the 18 answers adds to the distro file, in field order.
struct Piece {
  const char* typed;
  const char* written;
};
// A phone number's parts are answers of their own: the label goes out with the first part, and the
// first two parts each bring a dash. An empty first part therefore still writes "yOur main data
// numbah: -", and the line ends only with the third.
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
  // piece refers to an element of kDistroPieces, which outlives the loop, so the lambdas may use
  // it when they run later, inside Run.
  for (const Piece& piece : kDistroPieces)
    stages.push_back([&] {
      // The file is read before this stage types its own answer, so snapshot i holds answers 1 to
      // i and nothing of the next. One more stage after the loop reads the file once the last
      // answer is in.
      onDisk.push_back(File("kvrn_ds.APP"));
      Type(piece.typed);
      Key(kEnter);
    });
  stages.push_back([&] { onDisk.push_back(File("kvrn_ds.APP")); });
  Stages(stages);
  EXPECT_EQ(Run(), kKeysRanOut);
  // This must stop the test on failure: the loop below reads up to onDisk[18].
  ASSERT_EQ(onDisk.size(), 19u);
  EXPECT_EQ(onDisk[0], "") << "the header waits for the first answer";
  std::string expected = kDistroHeader;
  for (int i = 0; i < 18; ++i) {
    // The expected text grows piece by piece and is compared whole each time. After answer 5,
    // "555", the file must end in "yOur vOice numbah: 555-", in the middle of its line.
    expected += kDistroPieces[i].written;
    EXPECT_EQ(onDisk[i + 1], expected) << "after answer " << i + 1;
  }
}

// The files in the folder before a form starts, and the backup once it has.
struct Earlier {
  const char* name;
  int item;  // 1 artist, 2 distro
  // nullopt means no such file, while an empty string means a file of no bytes; the two are set up
  // differently. In backupAfter nullopt demands that no backup exists.
  std::optional<std::string> application, backup, backupAfter;
};
// GoogleTest finds this by argument lookup and prints the case's name in failures, not the raw
// bytes of its strings.
void PrintTo(const Earlier& e, std::ostream* os) { *os << e.name; }

class Backup : public AppgenTest, public testing::WithParamInterface<Earlier> {};

// The second stage looks while the form waits at its first field. By then the backup must be
// complete and the application empty, as the header is not written before the first answer.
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
  // Without this the test could pass unseen: atFirstField starts as "", which is also the value
  // expected of it.
  EXPECT_EQ(stageDone, 2u);
  EXPECT_EQ(atFirstField, "");
  EXPECT_EQ(backupThere, p.backupAfter.has_value());
  if (p.backupAfter) { EXPECT_EQ(backupAt, *p.backupAfter); }
  EXPECT_FALSE(Exists(other));
  // The folder may hold the application and, where one is due, its backup: 1 + 1 = 2 entries, or 1
  // + 0 when nothing was kept.
  EXPECT_EQ(Entries(), 1 + std::size_t{p.backupAfter.has_value()})
      << "no scratch file left";
}

// Bytes of every kind: CP437 art, a NUL, DOS's end-of-file mark, bare CR and LF.
const std::string kOddBytes = std::string("\x09\xFA\xF9\xC4 x\0y\x1A\r\n\rz\n\xFF", 14);

// The 5000-byte old backup is far longer than the 7 bytes that replace it, so one overwritten
// without being cut would show its tail. An empty application has nothing worth keeping and must
// not displace an older backup.
INSTANTIATE_TEST_SUITE_P(
    Files, Backup,
    testing::Values(Earlier{"ArtistApplicationKept", 1, kOddBytes, std::nullopt, kOddBytes},
                    Earlier{"DistroApplicationKept", 2, kOddBytes, std::nullopt, kOddBytes},
                    Earlier{"OlderBackupReplaced", 1, "newer\r\n", std::string(5000, 'o'), "newer\r\n"},
                    // The longest file either form can write: the header, then every
                    // answer at its full width, each character a line feed (two bytes),
                    // with the longer of the two forms' texts: 1058 bytes.
                    Earlier{"LongestApplicationWhole", 2, std::string(1058, 'L'), "old", std::string(1058, 'L')},
                    Earlier{"EmptyFileReplacesNoBackup", 1, "", "older", "older"},
                    Earlier{"NoFileNoBackup", 2, std::nullopt, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<Earlier>& i) { return std::string(i.param.name); });

// The fault screen's three texts, and the menu after a key.
struct FaultShown {
  std::string title, reason, consequence;
  bool menuAfter = false;
};

// Enter on the menu's first item starts the artist form, the second stage reads the fault screen
// and dismisses it, and the third looks for the menu. The checks here do not end the calling test,
// which goes on to compare whatever was read.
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

// Builds a full 80-column row with the text from column 13: "Is a directory" gives 12 + 14 + 54.
// The text may have at most 68 characters, as the unsigned subtraction would wrap beyond that.
std::string At13(const std::string& text) { return std::string(12, ' ') + text + std::string(68 - text.size(), ' '); }

TEST_F(AppgenTest, BackupThatCannotBeMadeLeavesTheApplicationAsItWas) {
  std::ofstream(dir / "kvrn_an.APP", std::ios::binary) << kOddBytes;
  // A directory under the backup's name stops the superuser too, whom a read-only mode would not,
  // so the test gives the same result under root.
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
  // -1 means the file is not held, whether the open or the lock failed.
  int fd = -1;
  explicit OtherRun(const std::filesystem::path& file) {
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // LOCK_NB makes a held lock fail at once; a waiting call would hang, since the holder is this
    // same process.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~OtherRun() {
    // Closing the descriptor gives up the lock, so the lock lasts as long as the object.
    if (fd >= 0) ::close(fd);
  }
};

TEST_F(AppgenTest, FileInUseByAnotherRunIsLeftAlone) {
  std::ofstream(dir / "kvrn_an.APP", std::ios::binary) << "another applicant's answers\r\n";
  OtherRun other(dir / "kvrn_an.APP");
  // Without the lock in hand the form would rightly start and the checks below would mean nothing.
  // The object stays in scope through the run for the same reason.
  ASSERT_GE(other.fd, 0);
  const FaultShown shown = StartExpectingFault(*this);
  EXPECT_EQ(shown.title, At13("the phile kvrn_an.APP cOuld nOt be created:"));
  EXPECT_EQ(shown.reason, At13("in use by another run"));
  EXPECT_EQ(shown.consequence, At13("nOthing was written."));
  EXPECT_TRUE(shown.menuAfter);
  EXPECT_EQ(File("kvrn_an.APP"), "another applicant's answers\r\n");
  // The refusal must come before any backup is made: the bytes in the file belong to the other
  // run.
  EXPECT_FALSE(Exists("kvrn_an.BAK"));
}

// Whether another run could take the file now.
bool Free(const std::filesystem::path& file) {
  // The probe takes the lock for a moment and drops it on return, so asking does not disturb the
  // form. The open has O_CREAT, so a missing file would be made and reported as free.
  OtherRun probe(file);
  return probe.fd >= 0;
}

// The two forms let go at different points. The artist file is already free at the prompt after
// the last answer, while the distro file is still held on the thank-you page and free once the
// menu is back.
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
  // A stage that never ran would leave its place out of lockedAt just as a free file does; the
  // count of nine tells the two apart.
  EXPECT_EQ(stageDone, 9u);
  EXPECT_EQ(lockedAt, (std::vector<std::string>{"artist first field", "distro first field", "distro prompt",
                                                "distro thanks"}));
}

// A folder that others can write to, prepared by someone who wants the
// applicant's form to write where it should not: into a file of the
// applicant's elsewhere (the victim), into another user's file, or onto
// something that is no file. The victim keeps its bytes and mode, and the
// fault screen says why; only a stale scratch name is no reason to refuse.
struct Planted {
  AppgenTest& t;
  std::filesystem::path victim;
};
struct Hostile {
  const char* name;
  void (*plant)(Planted&);
  // When this is null the test returns before it uses reason and consequence, so those cases leave
  // them empty and null. A case that names a file must give both texts.
  const char* faultFile;  // null: the form starts
  std::string reason;
  const char* consequence;
};
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

constexpr uid_t kOtherUser = 65534;
const std::string kVictimBytes = "the applicant's own file\n";

std::filesystem::path In(Planted& p, const char* name) { return p.t.dir / name; }
// From here on the plain name Earlier means this function and hides the struct declared above.
void Earlier(Planted& p) { std::ofstream(In(p, "kvrn_an.APP"), std::ios::binary) << kOddBytes; }
void WorldWritableSticky(Planted& p) { ASSERT_EQ(::chmod(p.t.dir.c_str(), 01777), 0); }
void OwnedByAnother(const std::filesystem::path& file) {
  // A skip or a failed ASSERT in a helper leaves just that helper, and the plant function calling
  // it carries on. So this is called as the last step of a plant, and the test itself looks for
  // both outcomes.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ASSERT_EQ(::lchown(file.c_str(), kOtherUser, kOtherUser), 0);
}

class HostileFolder : public AppgenTest, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileFolder, NothingOfTheApplicantsOrAnotherUsersIsWritten) {
  const Hostile& h = GetParam();
  // The victim lives in a folder of its own, outside the one the form works in, so a change to it
  // can come only through what was planted.
  testsupport::TempDir home;
  Planted planted{*this, home.path / "victim"};
  std::ofstream(planted.victim, std::ios::binary) << kVictimBytes;
  ASSERT_EQ(::chmod(planted.victim.c_str(), 0640), 0);
  h.plant(planted);
  // The plant may have skipped or failed without ending this test; going on would judge a folder
  // that was not set up.
  if (IsSkipped() || HasFatalFailure()) return;
  // What every entry of the folder is before the form starts, but the two
  // files the form may write.
  struct stat victimBefore {};
  ASSERT_EQ(::stat(planted.victim.c_str(), &victimBefore), 0);
  std::map<std::string, std::pair<struct stat, std::string>> before;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string bytes;
    // Links, pipes and devices are recorded by their lstat data alone. Reading a named pipe with
    // no writer would block, and reading a link would read its target.
    if (S_ISREG(st.st_mode)) bytes = File(e.path().filename().c_str());
    before[e.path().filename()] = {st, bytes};
  }
  // The umask can be read only by setting it, so it is set to a throwaway value and put back at
  // once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  std::string rows[3];
  bool formShown = false;
  Stages({
      [&] { Key(kEnter); },
      [&] {
        formShown = Row(6, 9, 9) == "[";
        rows[0] = Row(10);
        rows[1] = Row(12);
        rows[2] = Row(14);
      },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  struct stat victimAfter {};
  ASSERT_EQ(::stat(planted.victim.c_str(), &victimAfter), 0);
  std::ifstream in(planted.victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kVictimBytes);
  EXPECT_EQ(victimAfter.st_mode, victimBefore.st_mode);
  EXPECT_EQ(victimAfter.st_uid, victimBefore.st_uid);
  if (h.faultFile == nullptr) {
    EXPECT_TRUE(formShown);
    EXPECT_EQ(File("kvrn_an.BAK"), kOddBytes);
    struct stat bak {};
    ASSERT_EQ(::lstat((dir / "kvrn_an.BAK").c_str(), &bak), 0);
    // In the stale scratch name case the application is 0666; under a umask of 022 the backup must
    // come out as 0644.
    EXPECT_EQ(bak.st_mode & 07777, 0666 & ~mask) << "the user's own mode, whatever the old file's";
    EXPECT_EQ(bak.st_uid, ::geteuid());
    return;
  }
  EXPECT_FALSE(formShown);
  EXPECT_EQ(rows[0], At13(std::string("the phile ") + h.faultFile + " cOuld nOt be created:"));
  EXPECT_EQ(rows[1], At13(h.reason));
  EXPECT_EQ(rows[2], At13(h.consequence));
  // Every entry as it was: same kind, owner, mode, bytes; none added.
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    ++entries;
    const auto was = before.find(e.path().filename());
    // A name not seen before is an entry the form made. The count after the loop covers the other
    // direction, an entry that vanished.
    ASSERT_NE(was, before.end()) << e.path() << " was made";
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    EXPECT_EQ(st.st_mode, was->second.first.st_mode) << e.path();
    EXPECT_EQ(st.st_uid, was->second.first.st_uid) << e.path();
    // The inode number shows a file replaced by a new one with the same bytes, mode and owner.
    EXPECT_EQ(st.st_ino, was->second.first.st_ino) << e.path();
    if (S_ISREG(st.st_mode)) { EXPECT_EQ(File(e.path().filename().c_str()), was->second.second) << e.path(); }
  }
  EXPECT_EQ(entries, before.size());
}

constexpr const char* kLink = "a symbolic link, which is not followed";
// This goes with a refused application file, and kKept with a refused backup, where an earlier
// application exists and has not been emptied.
constexpr const char* kNothing = "nOthing was written.";
constexpr const char* kKept = "yOur last applicatiOn is left as it was.";
constexpr const char* kOthers = "another user's file, in a folder others can write to";

INSTANTIATE_TEST_SUITE_P(
    Planted, HostileFolder,
    testing::Values(
        Hostile{"ApplicationLinkedToTheVictim",
                [](Planted& p) { std::filesystem::create_symlink(p.victim, In(p, "kvrn_an.APP")); }, "kvrn_an.APP",
                kLink, kNothing},
        Hostile{"ApplicationLinkedToNothingYet",
                [](Planted& p) { std::filesystem::create_symlink(p.victim.parent_path() / "new", In(p, "kvrn_an.APP")); },
                "kvrn_an.APP", kLink, kNothing},
        Hostile{"ApplicationLinkedToADevice",
                [](Planted& p) { std::filesystem::create_symlink("/dev/null", In(p, "kvrn_an.APP")); }, "kvrn_an.APP",
                kLink, kNothing},
        Hostile{"BackupLinkedToTheVictim",
                [](Planted& p) {
                  // Without an earlier application there is nothing to back up, and the planted
                  // backup name would never be tried.
                  Earlier(p);
                  std::filesystem::create_symlink(p.victim, In(p, "kvrn_an.BAK"));
                },
                "kvrn_an.BAK", kLink, kKept},
        Hostile{"OldScratchNameLinkedToTheVictim",
                [](Planted& p) {
                  Earlier(p);
                  ASSERT_EQ(::chmod(In(p, "kvrn_an.APP").c_str(), 0666), 0);
                  std::filesystem::create_symlink(p.victim, In(p, "kvrn_an.BAK~"));
                },
                nullptr, "", nullptr},
        Hostile{"NamedPipe", [](Planted& p) { ASSERT_EQ(::mkfifo(In(p, "kvrn_an.APP").c_str(), 0666), 0); },
                "kvrn_an.APP", "a named pipe, not a file", kNothing},
        Hostile{"BackupNamedPipe",
                [](Planted& p) {
                  Earlier(p);
                  ASSERT_EQ(::mkfifo(In(p, "kvrn_an.BAK").c_str(), 0666), 0);
                },
                "kvrn_an.BAK", "a named pipe, not a file", kKept},
        Hostile{"Device",
                [](Planted& p) {
                  // Making a device node takes a privilege that even root may lack in a container,
                  // so failure skips the case.
                  if (::mknod(In(p, "kvrn_an.APP").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
                },
                "kvrn_an.APP", "a device, not a file", kNothing},
        Hostile{"AnotherUsersApplicationInAStickyFolder",
                [](Planted& p) {
                  WorldWritableSticky(p);
                  Earlier(p);
                  OwnedByAnother(In(p, "kvrn_an.APP"));
                },
                "kvrn_an.APP", kOthers, kNothing},
        Hostile{"AnotherUsersBackupInAStickyFolder",
                [](Planted& p) {
                  WorldWritableSticky(p);
                  Earlier(p);
                  // The bytes go in before the file changes hands: Linux can refuse even root an
                  // O_CREAT open of another user's file in a sticky folder.
                  std::ofstream(In(p, "kvrn_an.BAK")) << "another user's backup";
                  OwnedByAnother(In(p, "kvrn_an.BAK"));
                },
                "kvrn_an.BAK", kOthers, kKept},
        Hostile{"AnotherUsersApplicationInAGroupWritableFolder",
                [](Planted& p) {
                  // There is no sticky bit and no access for the world here: write permission for
                  // the group is enough for the folder to count as one others can write to.
                  ASSERT_EQ(::chmod(p.t.dir.c_str(), 0770), 0);
                  Earlier(p);
                  OwnedByAnother(In(p, "kvrn_an.APP"));
                },
                "kvrn_an.APP", kOthers, kNothing},
        Hostile{"SecondNameOfTheVictimInAStickyFolder",
                [](Planted& p) {
                  WorldWritableSticky(p);
                  // The victim belongs to the applicant, so a check of the owner would let this
                  // through; the second name is what gives it away. A hard link needs both
                  // temporary folders on one file system.
                  std::filesystem::create_hard_link(p.victim, In(p, "kvrn_an.APP"));
                },
                "kvrn_an.APP", "a file with other names, in a folder others can write to", kNothing},
        Hostile{"OwnApplicationInAStickyFolder",
                [](Planted& p) {
                  // The counterpart to the refusals above: a shared folder alone is no reason to
                  // refuse the applicant's own file.
                  WorldWritableSticky(p);
                  Earlier(p);
                },
                nullptr, "", nullptr}),
    [](const testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

// A file far longer than any application, or one that claims a length it has
// no disk for: neither read nor copied, kept as it is, and said so at once.
struct NotAnApplication {
  const char* name;
  off_t size;
  bool sparse;
};
void PrintTo(const NotAnApplication& n, std::ostream* os) { *os << n.name; }

class TooLong : public AppgenTest, public testing::WithParamInterface<NotAnApplication> {};

TEST_P(TooLong, KeptAsItIsAndNoBackupMade) {
  const NotAnApplication& n = GetParam();
  std::ofstream(dir / "kvrn_an.BAK", std::ios::binary) << "an older backup";
  if (n.sparse) {
    std::ofstream(dir / "kvrn_an.APP", std::ios::binary) << "start";
    // Extending the file this way leaves a hole after the 5 bytes of "start", so the claimed
    // length takes almost no disk.
    ASSERT_EQ(::truncate((dir / "kvrn_an.APP").c_str(), n.size), 0);
  } else {
    std::ofstream(dir / "kvrn_an.APP", std::ios::binary) << std::string(static_cast<std::size_t>(n.size), 'L');
  }
  const FaultShown shown = StartExpectingFault(*this);
  EXPECT_EQ(shown.title, At13("the phile kvrn_an.APP cOuld nOt be created:"));
  EXPECT_EQ(shown.reason, At13(std::to_string(n.size) + " bytes, more than any application holds"));
  EXPECT_EQ(shown.consequence, At13("it is nOt an applicatiOn: it is left as it was."));
  EXPECT_TRUE(shown.menuAfter);
  EXPECT_EQ(std::filesystem::file_size(dir / "kvrn_an.APP"), static_cast<std::uintmax_t>(n.size));
  // The bytes are compared only for the short files; reading a sparse one would ask for its whole
  // claimed length in memory.
  if (!n.sparse) { EXPECT_EQ(File("kvrn_an.APP"), std::string(static_cast<std::size_t>(n.size), 'L')); }
  EXPECT_EQ(File("kvrn_an.BAK"), "an older backup");
  EXPECT_EQ(Entries(), 2u);
  EXPECT_FALSE(HeldOpen("kvrn_an.APP"));
}

// 1059 is one more than the 1058 bytes that the Backup cases still accept, so together they pin
// the limit. The shifts are done in off_t because 2 << 30 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Files, TooLong,
                         testing::Values(NotAnApplication{"OneByteMoreThanTheLongest", 1059, false},
                                         NotAnApplication{"SeventyKilobytes", 70000, false},
                                         NotAnApplication{"TwoGigabytesSparse", off_t{2} << 30, true},
                                         NotAnApplication{"OneTerabyteSparse", off_t{1} << 40, true}),
                         [](const testing::TestParamInfo<NotAnApplication>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace appgen_test

namespace appgen_test {
namespace {

// The backup holds what the application holds: it is never more open than
// the file it keeps, nor than the user's umask makes a new file, whatever
// the umask; a new application in a folder everyone may write to (sticky,
// as /tmp) is the applicant's alone.
TEST_F(AppgenTest, BackupNoMoreOpenThanItsFileAndNewFilesPrivateInASharedFolder) {
  const struct {
    const char* name;
    std::optional<mode_t> kept;  // the earlier application's mode; none: no earlier file
    mode_t umask;
    bool shared;                 // the folder 1777
    // The backup's mode is the kept file's with the umask's bits removed: 0666 under 022 gives
    // 0644, and 0600 stays 0600 even under 000. A new file follows the umask elsewhere, but is
    // 0600 in the shared folder.
    mode_t app, bak;             // the modes after the start; bak unused without a kept file
  } cases[] = {
      {"private application, umask 022", 0600, 022, true, 0600, 0600},
      {"private application, umask 000", 0600, 000, true, 0600, 0600},
      {"group may read, umask 022", 0640, 022, false, 0640, 0640},
      {"everyone may write, umask 022", 0666, 022, false, 0666, 0644},
      {"new file in a shared folder, umask 000", std::nullopt, 000, true, 0600, 0},
      {"new file elsewhere, umask 022", std::nullopt, 022, false, 0644, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir here;
    host.workingDirectory = here.path.string();
    ASSERT_EQ(::chmod(here.path.c_str(), c.shared ? 01777 : 0755), 0);
    const std::filesystem::path app = here.path / "kvrn_an.APP", bak = here.path / "kvrn_an.BAK";
    if (c.kept) {
      std::ofstream(app, std::ios::binary) << kOddBytes;
      // The mode is set after the file is made, since creation would pass it through the test's
      // own umask.
      ASSERT_EQ(::chmod(app.c_str(), *c.kept), 0);
    }
    // The umask belongs to the whole process, so it is changed just for the start and restored
    // before the first ASSERT that could leave the function.
    const mode_t before = ::umask(c.umask);
    std::string fault;
    Exec([&] {
      appgen::StartFault f;
      // A null return means the start was refused and f says why. Otherwise the caller owns the
      // open file and has to close it.
      dos::File* file = appgen::StartApplicationFile("kvrn_an.APP", "kvrn_an.BAK", 2000, f);
      if (file) dos::fclose(file);
      else fault = f.reason;
    });
    ::umask(before);
    ASSERT_EQ(fault, "");
    struct stat st {};
    ASSERT_EQ(::lstat(app.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.app);
    if (!c.kept) {
      EXPECT_FALSE(std::filesystem::exists(bak));
      continue;
    }
    ASSERT_EQ(::lstat(bak.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.bak);
    std::ifstream in(bak, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kOddBytes);
  }
}

}  // namespace
}  // namespace appgen_test
