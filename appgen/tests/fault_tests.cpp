// What the forms do when their file cannot be made, cannot be written whole,
// or the run is cut short.
#include <string.h>

#include <cstring>
#include <unistd.h>

#include "appgen/tests/appgen_fixture.h"
#include "display/textfile.h"

namespace appgen_test {
namespace {

const std::string kPrompt = "         [press any key tO cOntiue]";

struct Unmakeable {
  const char* name;
  void (*prepare)(AppgenTest&);
  int error;
};

class CannotCreate : public AppgenTest, public testing::WithParamInterface<Unmakeable> {};

TEST_P(CannotCreate, MessageScreenThenTheMenuAndNoForm) {
  if (GetParam().error == EACCES && ::geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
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
  EXPECT_EQ(Run(), kKeysRanOut);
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
        Unmakeable{"ReadOnlyFolder",
                   [](AppgenTest& t) {
                     std::filesystem::permissions(
                         t.dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
                   },
                   EACCES}),
    [](const testing::TestParamInfo<Unmakeable>& i) { return std::string(i.param.name); });

// A full disk: /dev/full takes the open and refuses every write.
struct FullDisk {
  const char* name;
  int item;
  const char* file;
  std::string answer;  // each of the 18
};

class DiskFull : public AppgenTest, public testing::WithParamInterface<FullDisk> {};

TEST_P(DiskFull, ApplicantIsToldAndTheFormRunsToItsEnd) {
  const FullDisk& p = GetParam();
  std::filesystem::create_symlink("/dev/full", dir / p.file);
  std::string nameRow, thanksRow, afterRow10;
  Stages({
      [&] {
        for (int i = 1; i < p.item; ++i) Extended(kDown);
        Key(kEnter);
      },
      [&] {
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
        thanksRow = Row(24, 13, 47);
        Key(' ');
      },
      [&] { afterRow10 = Row(10); },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(nameRow, "phile incOmplete!");
  EXPECT_EQ(stageDone, 5u);
  EXPECT_EQ(afterRow10.find("cOuld nOt be"), std::string::npos) << "no message screen after the form";
  EXPECT_EQ(thanksRow, kPrompt);
  EXPECT_EQ(Row(21, 22, 44), "jump in as an  ansi guy");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFull,
    testing::Values(
        // Short answers: still buffered until written out before the name is shown.
        FullDisk{"ArtistClosedBeforeThePrompt", 1, "kvrn_an.APP", "x"},
        // Past 512 bytes the buffer is written during the fields.
        FullDisk{"DistroBufferWrittenDuringTheFields", 2, "kvrn_ds.APP", std::string(33, 'y')},
        // Short answers still in the buffer are written out before the name is shown.
        FullDisk{"DistroShortAnswersWrittenBeforeItsName", 2, "kvrn_ds.APP", "y"}),
    [](const testing::TestParamInfo<FullDisk>& i) { return std::string(i.param.name); });

// The host's signal handler writes out what is buffered: everything answered
// so far is on disk.
TEST_F(AppgenTest, InterruptedFormLeavesEveryAnswerSoFarOnDisk) {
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
            "\x09\xFA\xF9\xC4 KAVREN DiSTRO APPLiCATiON \xC4\xF9\xFA \r\n\r\n"
            "yOur alias: Sysop\r\n"
            "numbah Of nOdes: 4\r\n"
            "bOard name: Node\r\n");
}

}  // namespace
}  // namespace appgen_test
