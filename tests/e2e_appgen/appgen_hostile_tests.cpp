// The real program in folders prepared against the applicant, with its
// standard output pointed at its own application file, and stopped by a
// debugger's means in the middle of writing an answer.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "appgen/tests/application_files.h"
#include "tests/e2e_appgen/e2e.h"
#include "tests/pty/child.h"
#include "tests/support/child_wait.h"

namespace e2e {
namespace {

using appgen_files::kArtistHeader;

const char* const kCreatedTitle = "the phile kvrn_an.APP cOuld nOt be created:";
const std::string kVictimBytes = "export PATH=/usr/bin\n";
const std::string kEarlier = kArtistHeader + "yOur handle: earlier\r\n";

struct Hostile {
  const char* name;
  void (*plant)(const TempDir& folder, const std::filesystem::path& victim);
  const char* reason;  // null: the form starts
};
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class AppgenHostileFolder : public testing::TestWithParam<Hostile> {};

TEST_P(AppgenHostileFolder, VictimUntouchedAndTheFaultScreenSaysWhy) {
  const Hostile& h = GetParam();
  TempDir folder, home;
  const std::filesystem::path victim = home.Write(".bashrc", kVictimBytes);
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(folder.path.c_str(), 01777), 0);  // as /tmp is
  h.plant(folder, victim);
  if (IsSkipped() || HasFatalFailure()) return;
  pty::Session s({APPGEN_BINARY}, In(folder));
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kEnter);
  if (h.reason) {
    ASSERT_TRUE(s.WaitForText(kCreatedTitle, kTimeoutMs));
    EXPECT_TRUE(s.Screen().Contains(h.reason)) << s.Screen().Text(11);
    EXPECT_TRUE(s.Screen().Contains("nOthing was written."));
    s.Type(" ");
    ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));
  } else {
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
      return t.Text(5).find("[") != std::string::npos && folder.Read("kvrn_an.APP").empty();
    }, kTimeoutMs));
    EXPECT_EQ(folder.Read("kvrn_an.BAK"), kEarlier);
  }
  std::ifstream in(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kVictimBytes);
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(
    Planted, AppgenHostileFolder,
    testing::Values(
        Hostile{"ApplicationLinkedToTheVictim",
                [](const TempDir& f, const std::filesystem::path& v) {
                  std::filesystem::create_symlink(v, f.path / "kvrn_an.APP");
                },
                "a symbolic link, which is not followed"},
        // The old scratch name is not used: the backup is made beside it.
        Hostile{"ScratchNameLinkedToTheVictim",
                [](const TempDir& f, const std::filesystem::path& v) {
                  f.Write("kvrn_an.APP", kEarlier);
                  ASSERT_EQ(::chmod((f.path / "kvrn_an.APP").c_str(), 0666), 0);
                  std::filesystem::create_symlink(v, f.path / "kvrn_an.BAK~");
                },
                nullptr},
        // Opening a pipe for writing would wait for a reader for ever.
        Hostile{"NamedPipe",
                [](const TempDir& f, const std::filesystem::path&) {
                  ASSERT_EQ(::mkfifo((f.path / "kvrn_an.APP").c_str(), 0666), 0);
                },
                "a named pipe, not a file"},
        Hostile{"AnotherUsersFile",
                [](const TempDir& f, const std::filesystem::path&) {
                  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
                  f.Write("kvrn_an.APP", "someone else's\r\n");
                  ASSERT_EQ(::chown((f.path / "kvrn_an.APP").c_str(), 65534, 65534), 0);
                },
                "another user's file, in a folder others can write to"}),
    [](const testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

// `appgen > kvrn_an.APP` and `appgen >> kvrn_an.APP`: the form refuses the
// file that the program's own texts go into, and writes nothing to it.
TEST(AppgenOwnOutput, FormRefusesTheFileStandardOutputGoesTo) {
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? ">>" : ">");
    TempDir dir;
    const std::string app = dir.Write("kvrn_an.APP", kEarlier);
    pty::Session::Options o = In(dir);
    if (append) {
      o.beforeExec = [app] {
        const int fd = ::open(app.c_str(), O_WRONLY | O_APPEND);
        ::dup2(fd, STDOUT_FILENO);
      };
    } else {
      o.stdoutFile = app;
    }
    pty::Session s({APPGEN_BINARY}, o);
    ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
    const std::string beforeForm = dir.Read("kvrn_an.APP");
    s.Type(kEnter);
    ASSERT_TRUE(s.WaitForText(kCreatedTitle, kTimeoutMs));
    EXPECT_TRUE(s.Screen().Contains("the program's own output goes into it"));
    EXPECT_EQ(dir.Read("kvrn_an.APP"), beforeForm) << "nothing written, nothing emptied";
    EXPECT_FALSE(std::filesystem::exists(dir.path / "kvrn_an.BAK"));
    s.Type(" ");
    ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));
    s.Type(kUp + kEnter);
    const int status = s.WaitExit(kTimeoutMs);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string after = dir.Read("kvrn_an.APP");
    EXPECT_EQ(after.compare(0, beforeForm.size(), beforeForm), 0) << "only the program's texts follow";
    EXPECT_EQ(after.find("yOur handle:", append ? kEarlier.size() : 0), std::string::npos);
    if (append) { EXPECT_EQ(after.compare(0, kEarlier.size(), kEarlier), 0); }
  }
}

// `appgen > kvrn_an.BAK`: the backup is not made over the file the
// program's texts go into, which would leave them in no file of the folder.
TEST(AppgenOwnOutput, BackupIsNotMadeOverTheFileStandardOutputGoesTo) {
  TempDir dir;
  dir.Write("kvrn_an.APP", kEarlier);
  pty::Session::Options o = In(dir);
  o.stdoutFile = (dir.path / "kvrn_an.BAK").string();
  pty::Session s({APPGEN_BINARY}, o);
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  struct stat before {};
  ASSERT_EQ(::stat((dir.path / "kvrn_an.BAK").c_str(), &before), 0);
  s.Type(kEnter);
  ASSERT_TRUE(s.WaitForText("the phile kvrn_an.BAK cOuld nOt be created:", kTimeoutMs));
  EXPECT_TRUE(s.Screen().Contains("the program's own output goes into it"));
  EXPECT_TRUE(s.Screen().Contains("yOur last applicatiOn is left as it was."));
  EXPECT_EQ(dir.Read("kvrn_an.APP"), kEarlier);
  struct stat after {};
  ASSERT_EQ(::stat((dir.path / "kvrn_an.BAK").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file under the name";
}

// A previous file of 2 GB that holds no data (truncate's kind): not read, not
// copied, the fault screen at once, no backup on disk.
TEST(AppgenHugeFile, SparseTwoGigabytesKeptAndNoBackupMade) {
  TempDir dir;
  dir.Write("kvrn_an.APP", "x");
  ASSERT_EQ(::truncate((dir.path / "kvrn_an.APP").c_str(), off_t{2} << 30), 0);
  pty::Session s({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kEnter);
  ASSERT_TRUE(s.WaitForText(kCreatedTitle, kTimeoutMs));
  EXPECT_TRUE(s.Screen().Contains("2147483648 bytes, more than any application holds"));
  EXPECT_TRUE(s.Screen().Contains("it is nOt an applicatiOn: it is left as it was."));
  EXPECT_EQ(std::filesystem::file_size(dir.path / "kvrn_an.APP"), std::uintmax_t{2} << 30);
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    ++entries;
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_LE(st.st_blocks * 512, 64 * 1024) << e.path() << " takes disk";
  }
  EXPECT_EQ(entries, 1u) << "no backup, no scratch file";
}

// The run stopped by ptrace at the write(2) that takes the second answer to
// the file, and sent SIGTERM there. The write is let through whole, or made
// short: the disk takes 5 bytes and then fails with ENOSPC, as a disk filling
// up does. Either way the file ends in a whole answer.
class Tracer {
 public:
  explicit Tracer(pty::Session& session) : pid_(session.Pid()), session_(session) {
    attached_ = ::ptrace(PTRACE_SEIZE, pid_, nullptr, PTRACE_O_TRACESYSGOOD) == 0;
    why_ = attached_ ? "" : std::string("ptrace: ") + std::strerror(errno);
  }
  ~Tracer() {
    if (attached_) Detach();
  }
  bool Attached() const { return attached_; }
  const std::string& Why() const { return why_; }

  // Stops the tracee where it is: keys typed then wait for it in the
  // terminal, so its write of them cannot come before the tracer looks.
  bool Stop() {
    if (!interrupted_) {
      ::ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr);
      if (!Wait()) return false;
      interrupted_ = true;
    }
    return true;
  }
  // Runs the tracee to the entry of its next write(2) to `file`.
  bool ToWriteInto(const std::filesystem::path& file, int timeoutMs) {
    return ToCallOn({SYS_write}, {file}, timeoutMs);
  }
  // Runs the tracee to the entry of its next call among `calls` whose first
  // argument is a descriptor of one of `files`; Call() and On() tell which.
  bool ToCallOn(const std::vector<long>& calls, const std::vector<std::filesystem::path>& files, int timeoutMs) {
    if (!Stop()) return false;
    const long long end = Now() + timeoutMs;
    while (Now() < end) {
      if (!Resume()) return false;
      if (!Wait(static_cast<int>(std::max(1LL, end - Now())))) return false;
      if (Syscall() != PTRACE_SYSCALL_INFO_ENTRY) continue;
      if (std::find(calls.begin(), calls.end(), static_cast<long>(info_.entry.nr)) == calls.end()) continue;
      std::error_code ec;
      const auto target = std::filesystem::read_symlink(
          "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(info_.entry.args[0]), ec);
      if (ec || std::find(files.begin(), files.end(), target) == files.end()) continue;
      on_ = target;
      return true;
    }
    why_ = "no such call on " + (files.empty() ? std::string("-") : files.front().string()) + " within " +
           std::to_string(timeoutMs) + " ms";
    return false;
  }
  long Call() const { return static_cast<long>(info_.entry.nr); }
  const std::filesystem::path& On() const { return on_; }
  // At a write's entry: the kernel takes only `bytes` of it.
  void Shorten(unsigned long long bytes) {
    user_regs_struct r{};
    ::ptrace(PTRACE_GETREGS, pid_, nullptr, &r);
    r.rdx = bytes;
    ::ptrace(PTRACE_SETREGS, pid_, nullptr, &r);
  }
  // At a write's entry: the call is not made, and returns -error.
  bool Fail(int error) {
    user_regs_struct r{};
    ::ptrace(PTRACE_GETREGS, pid_, nullptr, &r);
    r.orig_rax = static_cast<unsigned long long>(-1);
    ::ptrace(PTRACE_SETREGS, pid_, nullptr, &r);
    if (!Step()) return false;
    ::ptrace(PTRACE_GETREGS, pid_, nullptr, &r);
    r.rax = static_cast<unsigned long long>(-error);
    return ::ptrace(PTRACE_SETREGS, pid_, nullptr, &r) == 0;
  }
  // From a syscall's entry to its exit.
  bool Step() {
    while (true) {
      if (!Resume(false) || !Wait()) return false;
      if (Syscall() == PTRACE_SYSCALL_INFO_EXIT) return true;
    }
  }
  // PTRACE_DETACH needs the tracee stopped; one left running in a call by
  // a failed wait is stopped first, within the same bound.
  void Detach() {
    if (!stopped_ && ::ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) == 0) Wait();
    ::ptrace(PTRACE_DETACH, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(pending_)));
    attached_ = false;
  }

 private:
  static long long Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
  }
  // The next stop, within kStopMs: the tracee's calls come and go in
  // microseconds, so one that does not stop in that time sits in a call that
  // does not return (a read of keys that never come), or has ended.
  bool Wait(int ms = kStopMs) {
    stopped_ = false;
    const long long end = Now() + ms;
    while (!testsupport::WaitStatus(pid_, __WALL, static_cast<int>(std::clamp(end - Now(), 0LL, 50LL)), status_)) {
      if (errno != ETIMEDOUT) {
        why_ = std::string("waitpid: ") + std::strerror(errno);
        return false;
      }
      if (Now() >= end) {
        why_ = "the program did not stop at a system call within " + std::to_string(ms) + " ms";
        return false;
      }
      // What the program drew is read meanwhile, so a write to its terminal
      // never waits on a full buffer.
      session_.Pump(1);
    }
    if (!WIFSTOPPED(status_)) {
      why_ = "the program ended under the tracer, status " + std::to_string(status_);
      return false;
    }
    stopped_ = true;
    // A signal for the tracee, not a stop of ptrace's own: handed on.
    const int sig = WSTOPSIG(status_);
    if (sig != (SIGTRAP | 0x80) && (status_ >> 16) == 0 && sig != SIGTRAP) pending_ = sig;
    return true;
  }
  // On to the next system call's entry or exit; `handOn`: with the signal
  // held back, else it stays held for the detach.
  bool Resume(bool handOn = true) {
    const long sig = handOn ? pending_ : 0;
    if (::ptrace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(sig)) != 0) {
      why_ = std::string("PTRACE_SYSCALL: ") + std::strerror(errno);
      return false;
    }
    if (handOn) pending_ = 0;
    return true;
  }
  // At a syscall stop: whether at its entry or exit, the call in info_.
  int Syscall() {
    if (WSTOPSIG(status_) != (SIGTRAP | 0x80)) return PTRACE_SYSCALL_INFO_NONE;
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, reinterpret_cast<void*>(sizeof info_), &info_) <= 0)
      return PTRACE_SYSCALL_INFO_NONE;
    return info_.op;
  }

  pid_t pid_;
  pty::Session& session_;
  static constexpr int kStopMs = 10000;
  bool attached_ = false, interrupted_ = false, stopped_ = false;
  __ptrace_syscall_info info_{};
  int status_ = 0, pending_ = 0;
  std::string why_;
  std::filesystem::path on_;
};

TEST(AppgenSignalInAWrite, FileEndsInAWholeAnswer) {
  for (const bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite ? "a short write, then ENOSPC" : "the write whole");
    TempDir dir;
    pty::Session s({APPGEN_BINARY}, In(dir));
    ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
    const std::string first = kArtistHeader + "yOur handle: Tallow\r\n";
    s.Type(kEnter + "Tallow" + kEnter);
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return dir.Read("kvrn_an.APP") == first; },
                          kTimeoutMs));
    {
      Tracer tracer(s);
      ASSERT_TRUE(tracer.Attached()) << tracer.Why();
      ASSERT_TRUE(tracer.Stop()) << tracer.Why();
      s.Type("TL" + kEnter);
      ASSERT_TRUE(tracer.ToWriteInto(std::filesystem::canonical(dir.path / "kvrn_an.APP"), kTimeoutMs))
          << tracer.Why();
      if (shortWrite) {
        tracer.Shorten(5);
        ASSERT_TRUE(tracer.Step()) << tracer.Why();
        ASSERT_TRUE(tracer.ToWriteInto(std::filesystem::canonical(dir.path / "kvrn_an.APP"), kTimeoutMs))
            << "the rest of the answer: " << tracer.Why();
        ASSERT_TRUE(tracer.Fail(ENOSPC)) << tracer.Why();
      }
      ASSERT_EQ(::kill(s.Pid(), SIGTERM), 0);
      tracer.Detach();
    }
    const int status = s.WaitExit(kTimeoutMs);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(dir.Read("kvrn_an.APP"), shortWrite ? first : first + "yOur alias abb: TL\r\n");
  }
}

// Every confirmed answer is on the disk itself before the next field is
// drawn: its write into the file is followed by fdatasync(2) of the file,
// with no byte to the terminal between; the new file's name is synced into
// its folder (fsync of the folder) before the form shows.
TEST(AppgenSync, EachAnswerSyncedBeforeTheNextFieldIsDrawn) {
  TempDir dir;
  pty::Session s({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  const std::filesystem::path folder = std::filesystem::canonical(dir.path);
  const std::filesystem::path file = folder / "kvrn_an.APP";
  std::error_code ec;
  const std::filesystem::path tty = std::filesystem::read_symlink("/proc/" + std::to_string(s.Pid()) + "/fd/0", ec);
  ASSERT_FALSE(ec) << ec.message();
  Tracer tracer(s);
  ASSERT_TRUE(tracer.Attached()) << tracer.Why();
  s.Type(kEnter);
  ASSERT_TRUE(tracer.ToCallOn({SYS_fsync, SYS_fdatasync}, {folder}, kTimeoutMs)) << "the folder synced";
  EXPECT_EQ(tracer.Call(), SYS_fsync);
  for (const char* answer : {"Tallow", "TL", "Jon"}) {
    SCOPED_TRACE(answer);
    s.Type(answer + kEnter);
    ASSERT_TRUE(tracer.ToWriteInto(file, kTimeoutMs));
    ASSERT_TRUE(tracer.Step());
    ASSERT_TRUE(tracer.ToCallOn({SYS_write, SYS_writev, SYS_fsync, SYS_fdatasync}, {file, tty}, kTimeoutMs));
    EXPECT_EQ(tracer.Call(), SYS_fdatasync) << "call " << tracer.Call() << " on " << tracer.On();
    EXPECT_EQ(tracer.On(), file);
  }
  tracer.Detach();
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    return dir.Read("kvrn_an.APP") == kArtistHeader + "yOur handle: Tallow\r\nyOur alias abb: TL\r\nyOur real name: Jon\r\n";
  }, kTimeoutMs));
}

}  // namespace
}  // namespace e2e
