#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "display/tests/fixture.h"
#include "display/textfile.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

using testsupport::TempDir;

TEST(TextFile, LineFeedsStoredAsCrLfAndArgumentsNeverFormats) {
  TempDir dir;
  ProgramFixture f;
  f.host.workingDirectory = dir.path;
  f.Exec([] {
    dos::File* file = dos::fopen("out.APP", "wt");
    ASSERT_NE(file, nullptr);
    dos::fprintf(file, "a: %s\n", "x\ny %s %n");
    dos::fprintf(file, "%c%c", 0xFA, 0);
    EXPECT_EQ(dos::fclose(file), 0);
  });
  EXPECT_EQ(dir.Read("out.APP"), std::string("a: x\r\ny %s %n\r\n\xFA\0", 17));
}

TEST(TextFile, CreatedEmptyAtOnceBufferedBy512AndReplacesOldContent) {
  TempDir dir;
  std::ofstream(dir.path / "f.APP") << "old content that is longer";
  ProgramFixture f;
  f.host.workingDirectory = dir.path;
  f.Exec([&] {
    dos::File* file = dos::fopen("f.APP", "wt");
    EXPECT_EQ(dir.Read("f.APP"), "");
    dos::fprintf(file, "%s", std::string(511, 'a').c_str());
    EXPECT_EQ(dir.Read("f.APP"), "") << "still in the buffer";
    dos::fprintf(file, "bc");
    EXPECT_EQ(dir.Read("f.APP").size(), 512u) << "a full buffer goes to disk";
    dos::fclose(file);
  });
  EXPECT_EQ(dir.Read("f.APP").size(), 513u);
}

TEST(TextFile, RelativeNamesInWorkingDirectoryFullPathsAsGiven) {
  TempDir dir, other;
  ProgramFixture f;
  f.host.workingDirectory = other.path;
  const std::string full = (dir.path / "full.APP").string();
  f.Exec([&] {
    dos::fclose(dos::fopen(full.c_str(), "wt"));
    dos::fclose(dos::fopen("near.APP", "wt"));
  });
  EXPECT_TRUE(fs::exists(dir.path / "full.APP"));
  EXPECT_TRUE(fs::exists(other.path / "near.APP"));
}

TEST(TextFile, OpenFailureGivesNullWithErrno) {
  TempDir dir;
  fs::create_directory(dir.path / "taken.APP");
  ProgramFixture f;
  f.host.workingDirectory = dir.path;
  f.Exec([] {
    errno = 0;
    EXPECT_EQ(dos::fopen("taken.APP", "wt"), nullptr);
    EXPECT_EQ(errno, EISDIR);
  });
}

TEST(TextFile, WriteFailureReportedByFerrorAndFclose) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ProgramFixture f;
  f.host.workingDirectory = "/dev";
  f.Exec([] {
    dos::File* file = dos::fopen("full", "wt");
    ASSERT_NE(file, nullptr);
    dos::fprintf(file, "%s", std::string(600, 'x').c_str());
    EXPECT_NE(dos::ferror(file), 0);
    errno = 0;
    EXPECT_EQ(dos::fflush(file), EOF);
    EXPECT_EQ(errno, ENOSPC) << "the failed write's reason, told again";
    errno = 0;
    EXPECT_EQ(dos::fclose(file), EOF);
    EXPECT_EQ(errno, ENOSPC);
  });
}

// A host that hands files on (the web page's download) hears of each file
// once it is closed, and finds it whole on disk then; a file whose writing
// failed, or that was never written to, is not handed on.
struct FileWatchingHost : headless::HeadlessHost {
  using HeadlessHost::HeadlessHost;
  void FileWritten(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    written.emplace_back(path, std::string{std::istreambuf_iterator<char>(in), {}});
  }
  std::vector<std::pair<std::string, std::string>> written;
};

TEST(TextFile, HostToldOfEachFileClosedWholeNeverOfAFailedOne) {
  TempDir dir;
  machine::Machine pc;
  FileWatchingHost host(pc);
  host.workingDirectory = dir.path;
  dos::RunProgram(pc, host, [&] {
    dos::File* file = dos::fopen("a.APP", "wt");
    dos::fprintf(file, "one\n");
    EXPECT_TRUE(host.written.empty());
    dos::fflush(file);
    EXPECT_TRUE(host.written.empty());
    dos::fclose(file);
    dos::fclose(dos::fopen("empty.APP", "wt"));  // nothing written: nothing to hand on
    dos::fprintf(dos::fopen("b.APP", "wt"), "left open\n");
  });
  const std::vector<std::pair<std::string, std::string>> expected = {
      {(dir.path / "a.APP").string(), "one\r\n"}, {(dir.path / "b.APP").string(), "left open\r\n"}};
  EXPECT_EQ(host.written, expected);

  if (!fs::exists("/dev/full")) return;
  host.written.clear();
  host.workingDirectory = "/dev";
  dos::RunProgram(pc, host, [] {
    dos::File* file = dos::fopen("full", "wt");
    dos::fprintf(file, "%s", std::string(600, 'x').c_str());
    dos::fclose(file);
  });
  EXPECT_TRUE(host.written.empty());
}

TEST(TextFile, ExitAndEmergencyFlushKeepWhatWasWritten) {
  TempDir dir;
  ProgramFixture f;
  f.host.workingDirectory = dir.path;
  f.Exec([] {
    dos::fprintf(dos::fopen("a.APP", "wt"), "kept\n");
    dos::exit(0);
  });
  EXPECT_EQ(dir.Read("a.APP"), "kept\r\n");
  // The emergency flush writes on its own, before the run's end could.
  f.Exec([&] {
    dos::fprintf(dos::fopen("b.APP", "wt"), "signal\n");
    EXPECT_EQ(dir.Read("b.APP"), "") << "held in the buffer until flushed";
    dos::FlushOpenFilesNow();
    EXPECT_EQ(dir.Read("b.APP"), "signal\r\n");
  });
  EXPECT_EQ(dir.Read("b.APP"), "signal\r\n") << "and nothing more at the end of the run";
}

// A signal can come while a full buffer is on its way to disk. Here the write
// itself raises it: the file-size limit lets the write take 88 bytes and
// refuses the rest with SIGXFSZ, whose handler lifts the limit and writes
// out the open files as a terminal's handler does. Nothing may reach the
// file twice.
rlimit unlimited{};
void FlushAfterLimit(int) {
  ::setrlimit(RLIMIT_FSIZE, &unlimited);
  dos::FlushOpenFilesNow();
}

TEST(TextFile, SignalDuringAFlushWritesNoByteTwice) {
  TempDir dir;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  struct sigaction handler{}, old{};
  handler.sa_handler = FlushAfterLimit;
  ASSERT_EQ(::sigaction(SIGXFSZ, &handler, &old), 0);
  ProgramFixture f;
  f.host.workingDirectory = dir.path;
  std::string text;
  for (int i = 0; i < 1024; ++i) text += static_cast<char>('a' + i % 26);
  f.Exec([&] {
    dos::File* file = dos::fopen("cut.APP", "wt");
    rlimit limited = unlimited;
    limited.rlim_cur = 600;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    dos::fprintf(file, "%s", text.c_str());  // 512 bytes go, then 88 of the next 512
    dos::fprintf(file, "x");
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    dos::fclose(file);
  });
  ::sigaction(SIGXFSZ, &old, nullptr);
  const std::string got = dir.Read("cut.APP");
  ASSERT_GE(got.size(), 600u);
  EXPECT_EQ(got.substr(0, 600), text.substr(0, 600));
  EXPECT_EQ(text.compare(0, got.size(), got), 0) << "the file holds a beginning of the text, nothing repeated";
}

}  // namespace
