// What the asset compiler takes as a source: a regular file of a sensible
// size. A folder, a device, a pipe, a huge file or a compressed font that
// unpacks to a huge one is refused with the file and the reason, and never
// read without end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/assetc/art.h"
#include "tools/assetc/assets.h"

namespace {

// One case: read must throw, and message gives the whole text expected. Both are functions of the
// folder because its path is known only once the test has made it.
struct Refusal {
  const char* name;
  std::function<void(const testsupport::TempDir&)> read;
  std::function<std::string(const testsupport::TempDir&)> message;
};
// GoogleTest picks this up to print a parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

std::string In(const testsupport::TempDir& d, const char* file) { return (d.path / file).string(); }

// 17 MiB without the disk space: a file with a hole.
std::string Huge(const testsupport::TempDir& d) {
  const std::string path = In(d, "huge.font");
  // resize_file works only on a file that exists, so an empty one is written first.
  d.Write("huge.font", "");
  // 17 << 20 is 17825792, the byte count that FontIncludeHuge expects in its message.
  std::filesystem::resize_file(path, 17u << 20);
  return path;
}

// Nothing opens the other end, so an ordinary blocking open for reading would hang here. The case
// passes only if the pipe is refused without such a wait.
std::string Fifo(const testsupport::TempDir& d) {
  const std::string path = In(d, "pipe.screen");
  ::mkfifo(path.c_str(), 0600);
  return path;
}

// 17 MiB of zeros in a gzip stream of some kilobytes.
std::string Bomb(const testsupport::TempDir& d) {
  const std::string path = In(d, "bomb.psf.gz");
  gzFile f = gzopen(path.c_str(), "wb9");
  const std::string zeros(1 << 20, '\0');
  // Seventeen blocks of 1 MiB, one more than the 16 MiB named in the expected message.
  for (int i = 0; i < 17; ++i) gzwrite(f, zeros.data(), static_cast<unsigned>(zeros.size()));
  // Closing writes out what zlib still buffers, so the stream is complete before its path is
  // handed on.
  gzclose(f);
  return path;
}

class SourceRead : public testing::TestWithParam<Refusal> {};

// The folder "art" is made for every case, though only some use it. The text is compared whole, so
// a change of wording in the messages breaks these cases; an exception of another type is not
// caught here and fails the test too.
TEST_P(SourceRead, RefusedWithFileAndReason) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.path / "art");
  try {
    GetParam().read(dir);
    // Reached only when read returns without throwing.
    ADD_FAILURE() << "accepted";
  } catch (const assetc::Error& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message(dir));
  }
}

const std::string kEnd = "attr 79 25 80 25 0F\n";

// The t.screen and t.font paths are never written: they give the parser a name for its messages
// and the folder in which "art" and "huge.font" are looked up. The last lambda turns each name
// into part of the test's name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Assetc, SourceRead,
    testing::Values(
        Refusal{"ScreenBaseAFolder",
                [](const auto& d) { assetc::ParseScreen("base art\n" + kEnd, In(d, "t.screen")); },
                [](const auto& d) { return In(d, "t.screen") + ":1: base file " + In(d, "art") +
                                           " cannot be read: a folder, not a file"; }},
        Refusal{"ScreenBaseADevice",
                [](const auto& d) { assetc::ParseScreen("base /dev/zero\n" + kEnd, In(d, "t.screen")); },
                [](const auto& d) { return In(d, "t.screen") +
                                           ":1: base file /dev/zero cannot be read: not a regular file"; }},
        Refusal{"FontIncludeAFolder",
                [](const auto& d) { assetc::ParseFont("include art\n", In(d, "t.font")); },
                [](const auto& d) { return In(d, "t.font") + ":1: included file " + In(d, "art") +
                                           " cannot be read: a folder, not a file"; }},
        Refusal{"FontIncludeHuge",
                [](const auto& d) { Huge(d); assetc::ParseFont("include huge.font\n", In(d, "t.font")); },
                [](const auto& d) { return In(d, "t.font") + ":1: included file " + In(d, "huge.font") +
                                           " cannot be read: 17825792 bytes, larger than 16 MiB"; }},
        Refusal{"ScreenFileAPipe", [](const auto& d) { assetc::ReadScreenFile(Fifo(d)); },
                [](const auto& d) { return In(d, "pipe.screen") + ": cannot be read: not a regular file"; }},
        Refusal{"ScreenFileAFolder", [](const auto& d) { assetc::ReadScreenFile(In(d, "art")); },
                [](const auto& d) { return In(d, "art") + ": cannot be read: a folder, not a file"; }},
        Refusal{"PsfFromADevice", [](const auto&) { assetc::ReadPsfFile("/dev/zero"); },
                [](const auto&) { return std::string("/dev/zero: cannot be read: not a regular file"); }},
        Refusal{"PsfThatUnpacksHuge", [](const auto& d) { assetc::ReadPsfFile(Bomb(d)); },
                [](const auto& d) { return In(d, "bomb.psf.gz") + ": cannot be read: unpacks to more than 16 MiB"; }},
        Refusal{"ImportFromADevice", [](const auto&) { assetc::ReadBytes("/dev/zero"); },
                [](const auto&) { return std::string("/dev/zero: cannot be read: not a regular file"); }}),
    [](const testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

}  // namespace
