/*
 * Checks the driver calls that save and load palette files, set single colours and set brightness,
 * including their refusals and error results. A test puts files in a temporary folder that is the
 * emulated program's working directory, calls the driver inside Exec, then compares the working
 * palette, the file bytes and the DAC writes found in the port log. InitTPALDriver has to come
 * first inside a run, since driver state starts at zero and Init fills the working palette from
 * the DAC. Any palette a test sets by hand must therefore be set after Init.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/tests/fixture.h"
#include "tests/support/temp_dir.h"
#include "tpal/tests/dac_log.h"
#include "tpal/tpal.h"

namespace {
using namespace tpal;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Must match the text TPALReady prints byte for byte, leading newline and closing bell included,
// because the output is compared whole.
const std::string kMessage = "\nYou must call 'InitTPALDriver' to use these routines!\n\a";

// Every palette byte different from its neighbours, with the two bytes a text
// stream would translate (CR, and ^Z for end of file) and a line feed among them.
std::uint8_t Sample(int i) {
  // Sample(2) is 1Ah and lands at file offset 7, so a load that stopped at ^Z would lose nearly
  // the whole palette.
  static const std::uint8_t special[] = {0x0D, 0x0A, 0x1A, 0x0D, 0x1A};
  if (i < 5) return special[i];
  // Keeps values in 0-63. Stepping by 37 modulo 64 makes neighbours differ: byte 5 is 196 % 64 =
  // 4, byte 6 is 233 % 64 = 41. A palette shifted by one byte therefore cannot pass.
  return static_cast<std::uint8_t>((i * 37 + 11) % 64);
}

struct PaletteFiles : ProgramFixture, ::testing::Test {
  // Has to stay declared above dir, which is initialised from its path.
  testsupport::TempDir folder;
  fs::path dir = folder.path;

  PaletteFiles() {
    // The tests hand the driver bare names such as "round.pal"; this makes them resolve inside the
    // temporary folder.
    host.workingDirectory = dir.string();
    host.stdoutIsScreen = false;
    // Logging runs from construction on, so Init's own port traffic is recorded too; tests clear
    // the log before the call they want to measure.
    pc.portLog().Start();
  }

  // A file that cannot be opened comes back as an empty vector, not an error, so callers check the
  // size before indexing.
  Bytes FileBytes(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // 04h "TPL", a byte 4 of the caller's choice, then `payload(i)` for palette bytes 0-765.
  static Bytes PaletteFile(std::uint8_t byte4, std::uint8_t (*payload)(int)) {
    // Five header bytes plus 766 palette bytes make 771. Palette bytes 766 and 767, green and blue
    // of register 255, have no place in the file.
    Bytes b = {0x04, 0x54, 0x50, 0x4C, byte4};
    for (int i = 0; i < 766; ++i) b.push_back(payload(i));
    return b;
  }
  static void FillWorkPalette(std::uint8_t (*value)(int)) {
    for (int i = 0; i < 768; ++i) workPalette.bytes[i] = value(i);
  }
  static DacWrite WorkPalette() {
    DacWrite w;
    std::copy(std::begin(workPalette.bytes), std::end(workPalette.bytes), w.begin());
    return w;
  }
};

TEST_F(PaletteFiles, SaveThenLoadGivesBackBytes0To765AndShowsThem) {
  WriteFile("round.pal", Bytes(2000, 0xEE));  // a longer file is replaced, not overwritten in part
  Exec([&] {
    InitTPALDriver();
    FillWorkPalette(Sample);
    EXPECT_EQ(SavePalette("round.pal"), 0);
    // A different fill between save and load proves the bytes really come from the file, and marks
    // the two bytes the file does not hold.
    FillWorkPalette([](int) -> std::uint8_t { return 0x2A; });
    pc.portLog().Clear();
    EXPECT_EQ(LoadPalette("round.pal"), 0);
    for (int i = 0; i < 766; ++i) ASSERT_EQ(workPalette.bytes[i], Sample(i)) << "byte " << i;
    EXPECT_EQ(workPalette.bytes[766], 0x2A) << "green of register 255 is not in the file and is kept";
    EXPECT_EQ(workPalette.bytes[767], 0x2A) << "blue of register 255 is not in the file and is kept";
  });
  const auto writes = DacWrites(pc.portLog().Accesses());
  ASSERT_EQ(writes.size(), 1u);
  // The DAC gets all 768 bytes, so the last two are the values kept in memory, not zeros.
  for (int i = 0; i < 768; ++i) ASSERT_EQ(writes[0][i], i < 766 ? Sample(i) : 0x2A) << "DAC byte " << i;

  const Bytes file = FileBytes("round.pal");
  ASSERT_EQ(file.size(), 771u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), (Bytes{0x04, 'T', 'P', 'L', 0x00}));
  for (int i = 0; i < 766; ++i) ASSERT_EQ(file[5 + i], Sample(i)) << "file byte " << 5 + i;
  // Offsets 5 and 7 hold the raw CR and ^Z, spelled out so that a text-mode write is easy to
  // recognise in a failure.
  EXPECT_EQ(file[5], 0x0D);
  EXPECT_EQ(file[7], 0x1A);
}

// Offset 770 is 5 + 765, the last palette byte a load takes. The 778-byte case is a full file with
// seven more bytes that look like the start of a second one.
TEST_F(PaletteFiles, AcceptsAnyByte4AndIgnoresWhatFollowsByte770) {
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes longer = PaletteFile(0x00, [](int i) { return static_cast<std::uint8_t>(63 - i % 64); });
  longer.insert(longer.end(), {0x04, 'T', 'P', 'L', 0x00, 0x3F, 0x3F});
  const Case cases[] = {
      {"byte 4 is 7Fh", PaletteFile(0x7F, [](int i) { return static_cast<std::uint8_t>(63 - i % 64); })},
      {"778 bytes", longer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("in.pal", c.file);
    pc.portLog().Clear();
    Exec([&] {
      InitTPALDriver();
      EXPECT_EQ(LoadPalette("in.pal"), 0);
      for (int i = 0; i < 766; ++i) ASSERT_EQ(workPalette.bytes[i], 63 - i % 64) << i;
    });
    // The log was cleared before Init here, yet the count is still one: Init writes the write
    // index but sends no data bytes after it, so DacWrites skips it.
    ASSERT_EQ(DacWrites(pc.portLog().Accesses()).size(), 1u);
    // 765 % 64 is 61, so the last byte taken from the file must be 2.
    EXPECT_EQ(DacWrites(pc.portLog().Accesses())[0][765], 63 - 765 % 64);
  }
}

// Two kinds of refusal are told apart: a file with fewer than 771 bytes gives EIO, and one of full
// length with a wrong header gives 256. In both cases nothing may be half loaded.
TEST_F(PaletteFiles, RefusedFilesLeavePaletteAndDacAsTheyWere) {
  struct Case {
    const char* what;
    Bytes file;
    std::int16_t result;
  };
  // The 3Fh payload differs from the Sample palette in place, so a partial copy would show up in
  // the comparison.
  Bytes short770 = PaletteFile(0x00, [](int) -> std::uint8_t { return 0x3F; });
  short770.pop_back();
  Bytes wrongFirst = PaletteFile(0x00, [](int) -> std::uint8_t { return 0x3F; });
  wrongFirst[0] = 0x03;
  Bytes lowerCase = PaletteFile(0x00, [](int) -> std::uint8_t { return 0x3F; });
  lowerCase[1] = 't';
  const Case cases[] = {
      {"770 bytes", short770, EIO},
      {"empty", Bytes{}, EIO},
      {"03h TPL", wrongFirst, 256},
      {"04h tPL", lowerCase, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("bad.pal", c.file);
    std::vector<DacWrite> fadeIn;
    Exec([&] {
      InitTPALDriver();
      FillWorkPalette(Sample);
      pc.portLog().Clear();
      errno = ENOTTY;  // whatever an earlier call left must not come back as the result
      EXPECT_EQ(LoadPalette("bad.pal"), c.result);
      for (int i = 0; i < 768; ++i) ASSERT_EQ(workPalette.bytes[i], Sample(i)) << i;
      EXPECT_TRUE(DacWrites(pc.portLog().Accesses()).empty()) << "DAC untouched";
      // Fading in shows the working palette through the driver itself, so its last write confirms
      // that the refused load left nothing behind. The log was just found free of DAC writes, so
      // what is collected belongs to the fade.
      FadeIn(0);
      fadeIn = DacWrites(pc.portLog().Accesses());
    });
    // 63 levels, level 1 once more, then the palette itself.
    ASSERT_EQ(fadeIn.size(), 65u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(fadeIn.back()[i], Sample(i)) << "FadeIn ends on the unchanged palette, byte " << i;
  }
}

// Covers a missing file, a missing parent folder and a folder in place of a file, for which the
// result is the C library's errno value. The palette filled with 9 must survive all four calls.
TEST_F(PaletteFiles, FailedOpenGivesTheOpensOwnError) {
  fs::create_directory(dir / "folder");
  WriteFile("keep.pal", PaletteFile(0x00, Sample));
  Exec([&] {
    InitTPALDriver();
    FillWorkPalette([](int) -> std::uint8_t { return 9; });
    EXPECT_EQ(LoadPalette("missing.pal"), ENOENT);
    EXPECT_EQ(LoadPalette("folder"), EISDIR);
    EXPECT_EQ(SavePalette("no/such/folder.pal"), ENOENT);
    EXPECT_EQ(SavePalette("folder"), EISDIR);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(workPalette.bytes[i], 9) << i;
  });
  EXPECT_FALSE(fs::exists(dir / "no"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  // No descriptor is left open by any of the failures (nor by a success).
  const auto before = std::distance(fs::directory_iterator("/proc/self/fd"), {});
  Exec([&] {
    InitTPALDriver();
    LoadPalette("missing.pal");
    LoadPalette("folder");
    LoadPalette("keep.pal");
    SavePalette("folder");
    SavePalette("keep.pal");
  });
  // The directory iterator's own descriptor is in both counts and cancels out, so a difference
  // means a driver call left a file open.
  EXPECT_EQ(std::distance(fs::directory_iterator("/proc/self/fd"), {}), before);
}

TEST_F(PaletteFiles, ShortWriteWithoutErrorIsEioAndKeepsWhatWasWritten) {
  // A file size limit makes the one write stop part way and report the bytes
  // it did write, with no error, as a full disk does.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going past the limit raises SIGXFSZ, which ends the process by default; ignoring it lets the
  // write return to the driver.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = old;
  // Lowers just the soft limit. The hard limit stays as it was, so the old value can be put back
  // without privileges.
  limited.rlim_cur = 100;
  // No expected result is -1, so if the ASSERT inside the lambda leaves it early, the check for
  // EIO below still fails.
  std::int16_t result = -1;
  Exec([&] {
    InitTPALDriver();
    FillWorkPalette(Sample);
    errno = 0;
    // The limit holds for the whole process, so it is kept around the single SavePalette call and
    // lifted before anything else writes a file.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    result = SavePalette("full.pal");
    setrlimit(RLIMIT_FSIZE, &old);
  });
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, EIO);
  const Bytes file = FileBytes("full.pal");
  // 5 header bytes and 95 palette bytes: the partial file is left in place, not removed.
  ASSERT_EQ(file.size(), 100u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), (Bytes{0x04, 'T', 'P', 'L', 0x00}));
}

// Without Init the guard must refuse before a file is created, truncated or read. Each of the five
// calls returns 1 and prints the message once.
TEST_F(PaletteFiles, RefusalBeforeInitTouchesNoFile) {
  const Bytes other = {1, 2, 3};
  WriteFile("other.pal", other);
  WriteFile("good.pal", PaletteFile(0x00, Sample));
  Exec([&] {
    EXPECT_EQ(SavePalette("new.pal"), 1);
    EXPECT_EQ(SavePalette("other.pal"), 1);
    EXPECT_EQ(LoadPalette("good.pal"), 1);
    EXPECT_EQ(SetBrightness(30), 1);
    EXPECT_EQ(SetColor(1, 2, 3, 4), 1);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(workPalette.bytes[i], 0) << i;
  });
  EXPECT_FALSE(fs::exists(dir / "new.pal"));
  EXPECT_EQ(FileBytes("other.pal"), other);
  EXPECT_EQ(host.stdoutBytes, kMessage + kMessage + kMessage + kMessage + kMessage);
  EXPECT_FALSE(TouchesVga(pc.portLog().Accesses()));
}

// Register 300 would start at byte 900, past the 768 of the palette, so an index outside 0-255
// must store nothing. The call still returns 0 and sends the working palette.
TEST_F(PaletteFiles, SetColorOutsideTheRegistersChangesNothingButRewritesTheDac) {
  for (std::int16_t index : {std::int16_t{300}, std::int16_t{256}, std::int16_t{-1}}) {
    SCOPED_TRACE(index);
    Exec([&] {
      InitTPALDriver();
      FillWorkPalette(Sample);
      // Darkens the DAC by 63 - 20 = 43 but leaves the working palette alone, so the rewrite by
      // SetColor brings full brightness back.
      SetBrightness(20);
      pc.portLog().Clear();
      EXPECT_EQ(SetColor(index, 1, 2, 3), 0);
      for (int i = 0; i < 768; ++i) ASSERT_EQ(workPalette.bytes[i], Sample(i)) << i;
    });
    const auto writes = DacWrites(pc.portLog().Accesses());
    ASSERT_EQ(writes.size(), 1u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(writes[0][i], Sample(i)) << "undarkened again, byte " << i;
  }
}

// Register 5 is bytes 15-17. 70 stays 70 although it is above 63, 141h keeps 41h, and -1 becomes
// FFh. The log shows bytes as sent, so the DAC's own narrowing does not hide this.
TEST_F(PaletteFiles, SetColorStoresAndSendsTheLow8BitsUnclamped) {
  Exec([&] {
    InitTPALDriver();
    FillWorkPalette(Sample);
    pc.portLog().Clear();
    EXPECT_EQ(SetColor(5, 70, 0x141, -1), 0);
    for (int i = 0; i < 768; ++i) {
      if (i >= 15 && i <= 17) continue;
      ASSERT_EQ(workPalette.bytes[i], Sample(i)) << i;
    }
    EXPECT_EQ(workPalette.bytes[15], 70);
    EXPECT_EQ(workPalette.bytes[16], 0x41);
    EXPECT_EQ(workPalette.bytes[17], 0xFF);
  });
  const auto writes = DacWrites(pc.portLog().Accesses());
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0][15], 70);
  EXPECT_EQ(writes[0][16], 0x41);
  EXPECT_EQ(writes[0][17], 0xFF);
  EXPECT_EQ(writes[0][14], Sample(14));
  EXPECT_EQ(writes[0][18], Sample(18));
}

TEST_F(PaletteFiles, SetBrightnessTakesTheClampedAmountOffEverySignedByte) {
  struct Case {
    std::int16_t level;
    int amount;
  };
  // The amount is 63 - level held to 1-63. Level 63 gives 0, raised to 1; -5 gives 68, cut to 63;
  // 100 gives -37, raised to 1. For -32768 the difference 32831 wraps in 16 bits to -32705, so it
  // also ends as 1.
  const Case cases[] = {{63, 1}, {62, 1}, {0, 63}, {-5, 63}, {100, 1}, {-32768, 1}, {40, 23}, {1, 62}};
  // Bytes 0-63 in turn, except a few at 128 and above, which count as negative.
  auto palette = [](int i) -> std::uint8_t {
    // 150 and 255 are negative as signed bytes and 127 is the largest positive one, so the three
    // sit on both sides of the sign boundary.
    if (i == 100) return 150;
    if (i == 101) return 255;
    if (i == 102) return 127;
    return static_cast<std::uint8_t>(i % 64);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Exec([&] {
      InitTPALDriver();
      for (int i = 0; i < 768; ++i) workPalette.bytes[i] = palette(i);
      pc.portLog().Clear();
      EXPECT_EQ(SetBrightness(c.level), 0);
      for (int i = 0; i < 768; ++i) ASSERT_EQ(workPalette.bytes[i], palette(i)) << "working palette unchanged";
    });
    const auto writes = DacWrites(pc.portLog().Accesses());
    ASSERT_EQ(writes.size(), 1u);
    for (int i = 0; i < 768; ++i) {
      if (i >= 100 && i <= 102) continue;
      ASSERT_EQ(writes[0][i], std::max(i % 64 - c.amount, 0)) << "byte " << i;
    }
    EXPECT_EQ(writes[0][100], 0) << "150 is -106";
    EXPECT_EQ(writes[0][101], 0) << "255 is -1";
    EXPECT_EQ(writes[0][102], 127 - c.amount);
  }
}

}  // namespace
