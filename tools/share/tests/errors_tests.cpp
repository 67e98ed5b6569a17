// Bad input and failed output: one line on standard error naming what and
// where, a status that is not 0, and nothing left under the output's name
// nor beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tools/share/tests/share_test_support.h"

namespace sharetest {
namespace {

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct Case {
  const char* name;
  const char* arguments;  // {dir} stands for the test's folder
  const char* keys;       // the key script's text, nullptr for none
  int status;
  const char* said;       // a part of the message
};
// Named in the test list by its case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }


class ErrorsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ErrorsTest, SaysWhatAndWhereAndLeavesNoFile) {
  const Case c = GetParam();
  testsupport::TempDir dir;
  if (c.keys) dir.Write("session.keys", c.keys);
  std::string arguments = c.arguments;
  for (std::size_t at; (at = arguments.find("{dir}")) != std::string::npos;) arguments.replace(at, 5, dir.path.string());
  const Result r = Share(arguments);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    EXPECT_EQ(entry.path().filename(), "session.keys") << "left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorsTest,
    ::testing::Values(
        Case{"UnknownProgram", "apng tetris --out {dir}/x.png", nullptr, 64, "unknown program 'tetris'"},
        Case{"UnknownFormat", "gif loader --out {dir}/x.gif", nullptr, 64, "unknown format 'gif'"},
        Case{"NoOutput", "apng loader", nullptr, 64, "--out"},
        Case{"MissingKeyScript", "apng appgen --keys {dir}/none.keys --out {dir}/x.png", nullptr, 1,
             "/none.keys: cannot read"},
        Case{"UnknownKey", "apng appgen --keys {dir}/session.keys --out {dir}/x.png", "100 Enter\n200 Hyper\n", 1,
             "session.keys: line 2: unknown key 'Hyper'"},
        Case{"TimeGoingBack", "asciicast appgen --keys {dir}/session.keys --out {dir}/x.cast", "900 Enter\n800 Esc\n",
             1, "session.keys: line 2: the time goes back"},
        Case{"UnclosedText", "asciicast appgen --keys {dir}/session.keys --out {dir}/x.cast", "900 \"Rw\n", 1,
             "session.keys: line 1: a text without its closing quote"},
        Case{"NoSuchFolder", "apng loader --out {dir}/no/such/folder/x.png", nullptr, 1,
             "/no/such/folder/x.png: cannot write"},
        Case{"OutputIsAFolder", "mp4 loader --until 300 --out {dir}", nullptr, 1, "cannot write"}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills: the file size limit stands for it (the write fails as
// on a full disk, EFBIG for ENOSPC; the tool ignores SIGXFSZ itself). Every format; whatever had the name
// before stays as it was.
class FullDiskTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FullDiskTest, KeepsWhatHadTheName) {
  testsupport::TempDir dir;
  const std::string file = dir.Write("run.out", "the earlier file");
  const Result r = RunShell("ulimit -f 16; exec " + std::string(SHARE_BINARY) + " " + GetParam() +
                            " loader --until 3000 --out " + file);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(file + ": cannot write"), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("run.out"), "the earlier file");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, 1) << "a scratch file left behind";
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDiskTest, ::testing::Values("apng", "asciicast", "webm", "mp4", "ans"));

// Ended by a signal while the video is being written: the scratch file goes
// with the tool, and the tool ends by that signal.
TEST(EndedBySignal, LeavesNoScratchFile) {
  testsupport::TempDir dir;
  const std::string out = (dir.path / "run.webm").string();
  const Result r = RunShell(std::string(SHARE_BINARY) + " webm loader --out " + out + " & pid=$!; " +
                            "until [ -n \"$(ls -A " + dir.path.string() + ")\" ]; do sleep 0.02; done; " +
                            "kill -TERM $pid; wait $pid; echo $?", 120);
  EXPECT_EQ(r.out, "143\n") << r.err;  // 128 + SIGTERM: ended by it
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, 0);
}

}  // namespace
}  // namespace sharetest
