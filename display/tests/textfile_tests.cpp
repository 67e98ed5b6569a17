#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "tests/support/child_wait.h"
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
    EXPECT_EQ(dir.Read("f.APP"), std::string(511, 'a')) << "the buffer goes to disk before a record that does not fit";
    dos::fprintf(file, "%s", std::string(600, 'd').c_str());
    EXPECT_EQ(dir.Read("f.APP"), std::string(511, 'a') + "bc" + std::string(600, 'd'))
        << "a record longer than the buffer goes at once, after what was waiting";
    dos::fprintf(file, "e");
    dos::fclose(file);
  });
  EXPECT_EQ(dir.Read("f.APP").size(), 1114u);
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

// A signal can come while a buffer is on its way to disk. Here the write
// itself raises it: the file-size limit lets the write take part of the
// records and refuses the rest with SIGXFSZ, whose handler lifts the limit and
// writes out the open files as a terminal's handler does. Nothing reaches the
// file twice, and the file ends after its last whole record.
rlimit unlimited{};
void FlushAfterLimit(int) {
  ::setrlimit(RLIMIT_FSIZE, &unlimited);
  dos::FlushOpenFilesNow();
}

TEST(TextFile, SignalDuringAFlushWritesNoByteTwiceAndNoRecordInPart) {
  TempDir dir;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  struct sigaction handler{}, old{};
  handler.sa_handler = FlushAfterLimit;
  ASSERT_EQ(::sigaction(SIGXFSZ, &handler, &old), 0);
  ProgramFixture f;
  f.host.workingDirectory = dir.path;
  // Records of 100 bytes, then one of 1000: the limit falls inside the fifth
  // of the first, then inside the long one.
  const std::string record = std::string(98, 'r') + "\n";
  f.Exec([&] {
    dos::File* file = dos::fopen("cut.APP", "wt");
    rlimit limited = unlimited;
    limited.rlim_cur = 450;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    for (int i = 0; i < 5; ++i) dos::fprintf(file, "%s", record.c_str());  // 495 bytes: all in the buffer
    dos::fprintf(file, "%s", std::string(1000, 'x').c_str());              // the buffer goes, cut at 450
    dos::fprintf(file, "after the cut\n");
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_EQ(dos::fclose(file), EOF);
    EXPECT_EQ(errno, EFBIG);
  });
  ::sigaction(SIGXFSZ, &old, nullptr);
  std::string four;
  for (int i = 0; i < 4; ++i) four += std::string(98, 'r') + "\r\n";
  EXPECT_EQ(dir.Read("cut.APP"), four) << "four whole records, nothing after the cut";
}

// An interrupted run's handler writes out what it finds, whenever it comes:
// children write 70-byte records as fast as they can and are ended by a
// signal at a random moment; each file must be whole records only.
std::string Record(int n) {
  std::string r = "record " + std::to_string(100000 + n) + " ";
  r += std::string(68 - r.size(), static_cast<char>('a' + n % 26));
  return r + "\n";
}

void FlushAndEnd(int) {
  dos::FlushOpenFilesNow();
  ::_exit(0);
}

TEST(TextFile, HandlerAtAnyMomentWritesWholeRecordsOnly) {
  TempDir dir;
  std::srand(static_cast<unsigned>(::getpid()));
  const std::size_t stored = Record(0).size() + 1;  // with the CR
  sigset_t usr1, before;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &before);  // before the child can send it
  for (int run = 0; run < 60; ++run) {
    const std::string name = "run" + std::to_string(run) + ".APP";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct sigaction handler{};
      handler.sa_handler = FlushAndEnd;
      ::sigaction(SIGTERM, &handler, nullptr);
      ProgramFixture f;
      f.host.workingDirectory = dir.path;
      f.Exec([&] {
        dos::File* file = dos::fopen(name.c_str(), "wt");
        for (int n = 0;; ++n) {
          dos::fprintf(file, "%s", Record(n).c_str());
          if (n == 50) ::kill(::getppid(), SIGUSR1);  // under way
        }
      });
      ::_exit(1);
    }
    const timespec patience{20, 0};  // the writer's first 50 records, on a busy machine
    if (sigtimedwait(&usr1, nullptr, &patience) != SIGUSR1) {
      testsupport::WaitOrKill(child, 0);
      FAIL() << "run " << run << ": the writer did not get under way within 20 s";
    }
    ::usleep(static_cast<useconds_t>(std::rand() % 3000));
    ::kill(child, SIGTERM);
    const int status = testsupport::WaitOrKill(child, 20000);
    ASSERT_NE(status, -1) << "run " << run << ": the writer had not ended within 20 s of SIGTERM";
    const std::string file = dir.Read(name);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by its handler";
    EXPECT_GE(file.size(), 50 * stored);
    ASSERT_EQ(file.size() % stored, 0u) << "run " << run << " ends in part of a record: "
                                        << file.substr(file.size() - file.size() % stored);
    for (std::size_t at = 0, n = 0; at < file.size(); at += stored, ++n) {
      std::string expected = Record(static_cast<int>(n));
      expected.insert(expected.size() - 1, "\r");
      ASSERT_EQ(file.compare(at, stored, expected), 0) << "run " << run << ", record " << n;
    }
    fs::remove(dir.path / name);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace
