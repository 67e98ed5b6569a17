// The shared signal rules, each case in a child process of its own, since
// they change the process's dispositions and end it.
#include "host/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/support/child_wait.h"
#include "tests/support/temp_dir.h"

namespace {

int writeEnd = -1;  // the child's pipe to the test

void Say(char c) {
  if (::write(writeEnd, &c, 1) != 1) _exit(99);
}

void Ends(int sig) {
  Say('h');
  host::RaiseAgain(sig);
}

void Notes(int) { Say('n'); }

void EarlierHandler(int) { Say('e'); }

struct Outcome {
  int status = -1;
  std::string said;
};

// Each child runs for a moment; this long allows for a busy machine.
constexpr int kChildMs = 20000;

// Runs `body` in a child; what it said through Say and how it ended.
Outcome InChild(const std::function<void()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    writeEnd = fds[1];
    body();
    _exit(0);
  }
  ::close(fds[1]);
  Outcome o;
  const bool ended = testsupport::ReadToEnd(fds[0], kChildMs, o.said);
  ::close(fds[0]);
  o.status = testsupport::WaitOrKill(pid, ended ? kChildMs : 0);
  if (o.status == -1) ADD_FAILURE() << "the child had not ended within " << kChildMs << " ms; it said \"" << o.said << '"';
  return o;
}

void Ignore(int sig) {
  struct sigaction sa{};
  sa.sa_handler = SIG_IGN;
  sigaction(sig, &sa, nullptr);
}

// A signal ending the run: the handler runs, and the process ends by the
// signal, as the parent expects. One the parent ignored (nohup's SIGHUP,
// `trap '' TERM`) is left ignored and ends nothing.
TEST(Signals, EndingSignalsEndByThemselvesUnlessTheyCameIgnored) {
  const struct {
    const char* name;
    int sig;
    bool cameIgnored;
  } cases[] = {{"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false},         {"SIGINT", SIGINT, false},
               {"SIGPIPE", SIGPIPE, false}, {"SIGHUP under nohup", SIGHUP, true}, {"SIGTERM trapped ''", SIGTERM, true},
               {"SIGQUIT ignored", SIGQUIT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = InChild([&] {
      if (c.cameIgnored) Ignore(c.sig);
      const bool caught = host::Catch(c.sig, Ends);
      Say(caught ? 'c' : 'i');
      ::raise(c.sig);
      Say('w');  // still running
    });
    if (c.cameIgnored) {
      EXPECT_EQ(o.said, "iw");
      ASSERT_TRUE(WIFEXITED(o.status));
      EXPECT_EQ(WEXITSTATUS(o.status), 0);
    } else {
      EXPECT_EQ(o.said, "ch");
      ASSERT_TRUE(WIFSIGNALED(o.status)) << o.status;
      EXPECT_EQ(WTERMSIG(o.status), c.sig);
    }
  }
}

// Signals whose default is to be ignored are notices, not a parent's wish:
// caught even when they came ignored.
TEST(Signals, NoticesAreCaughtWhateverTheyCameWith) {
  for (int sig : {SIGWINCH, SIGCONT}) {
    SCOPED_TRACE(sig);
    const Outcome o = InChild([&] {
      Ignore(sig);
      Say(host::Catch(sig, Notes) ? 'c' : 'i');
      ::raise(sig);
    });
    EXPECT_EQ(o.said, "cn");
    EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0);
  }
}

// The way out goes through the disposition the signal had before: an
// earlier handler of the process (a sanitizer's) runs, and when it lets the
// process go on, the default action still ends it by the signal.
TEST(Signals, RaiseAgainUsesTheEarlierDisposition) {
  const Outcome o = InChild([] {
    struct sigaction sa{};
    sa.sa_handler = EarlierHandler;
    sigaction(SIGTERM, &sa, nullptr);
    host::Catch(SIGTERM, Ends);
    ::raise(SIGTERM);
    Say('w');
  });
  EXPECT_EQ(o.said, "he");
  ASSERT_TRUE(WIFSIGNALED(o.status));
  EXPECT_EQ(WTERMSIG(o.status), SIGTERM);
}

// A handler that lets the default act for a moment and catches again keeps
// the disposition first found for the way out.
TEST(Signals, CatchingAgainKeepsTheFirstDisposition) {
  const Outcome o = InChild([] {
    struct sigaction sa{};
    sa.sa_handler = EarlierHandler;
    sigaction(SIGINT, &sa, nullptr);
    host::Catch(SIGINT, Ends);
    host::Catch(SIGINT, Ends);
    ::raise(SIGINT);
  });
  EXPECT_EQ(o.said, "he");
  EXPECT_TRUE(WIFSIGNALED(o.status) && WTERMSIG(o.status) == SIGINT);
}

// Over the file-size limit a write fails with EFBIG and the process goes
// on, even when it came with SIGXFSZ caught by no one (its default kills).
TEST(Signals, FileSizeLimitMakesAWriteFail) {
  testsupport::TempDir dir;
  const std::string path = (dir.path / "file").string();
  const Outcome o = InChild([&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) _exit(98);
    host::IgnoreFileSizeSignal();
    rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Say(::write(fd, "abcd", 4) == 4 ? 'w' : 'x');
    errno = 0;
    Say(::write(fd, "e", 1) < 0 && errno == EFBIG ? 'f' : 'x');
  });
  EXPECT_EQ(o.said, "wf");
  EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << o.status;
}

}  // namespace
