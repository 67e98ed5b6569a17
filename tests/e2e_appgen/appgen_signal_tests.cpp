// The real program under the signals a user's shell and limits send it: the
// file-size limit's SIGXFSZ, a job ended from the background, a hang-up
// under nohup. Each run ends with the terminal as the shell gave it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <string>

#include "tests/e2e_appgen/e2e.h"
#include "tests/pty/shell.h"

namespace e2e {
namespace {

const std::string kTyping =
    "Tallow\rTL\rJon\rMontreal\r555\r123\r4567\r\r\r\rt@x\rnone\r3 years\ransi\rart\rone\rtwo\rthree\r";

void ExpectSaneModes(const termios& t) {
  const termios cooked = pty::CookedModes();
  EXPECT_EQ(t.c_lflag, cooked.c_lflag);
  EXPECT_EQ(t.c_iflag, cooked.c_iflag);
  EXPECT_EQ(t.c_oflag, cooked.c_oflag);
}

// `ulimit -f 0` and SIGXFSZ left as the shell gives it (its default ends the
// process): the first write fails as on a full disk, the fault screen says
// why, and the program goes on to its own end.
TEST(AppgenSignals, FileSizeLimitIsAFailedWriteNotAKill) {
  TempDir dir;
  pty::Session::Options o = In(dir);
  o.beforeExec = [] {
    const rlimit limit{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
  };
  pty::Session s({APPGEN_BINARY}, o);
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kEnter + kTyping);
  // The fault screen comes at the end of the form or in place of its rest;
  // a notice that the file is incomplete is passed with a key.
  auto fault = [](const pty::VirtualTerminal& t) { return t.Contains("cOuld nOt be written whOle"); };
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    return fault(t) || t.Text(17).find("phile incOmplete!") != std::string::npos;
  }, kTimeoutMs)) << s.Screen().Text(17);
  if (!fault(s.Screen())) {
    s.Type(" ");
    ASSERT_TRUE(s.WaitFor(fault, kTimeoutMs)) << s.Screen().Text(17);
  }
  EXPECT_TRUE(s.Screen().Contains("File too large"));
  s.Type(" ");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));
  EXPECT_EQ(dir.Read("kvrn_an.APP"), "");
  s.Type(kUp + kEnter);
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1) << "a form lost answers";
  ExpectSaneModes(s.Modes());
}

bool RowContains(const pty::VirtualTerminal& t, const std::string& text) {
  for (int row = 0; row < t.Rows(); ++row)
    if (t.Text(row).find(text) != std::string::npos) return true;
  return false;
}

// appgen, Ctrl+Z, bg, kill -TERM %1 in an interactive shell: the run ends
// there and then, in the background, without stopping again for the
// terminal, and the shell's terminal is sane.
TEST(AppgenSignals, BackgroundRunEndsByKill) {
  TempDir dir;
  pty::Session s(pty::InteractiveShell(), In(dir));
  ASSERT_TRUE(pty::SetShellPrompt(s, kTimeoutMs));
  s.Type(std::string(APPGEN_BINARY) + "\r");
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type("\x1a");
  ASSERT_TRUE(s.WaitForText("Stopped", kTimeoutMs));
  s.Screen().Feed("\x1b[2J\x1b[H");
  s.Type("bg\r");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return RowContains(t, "&"); }, kTimeoutMs));
  // The status comes out as 1000 more, a number the command line lacks.
  s.Type("kill -TERM %1; wait %1; echo status $((1000 + $?))\r");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return RowContains(t, "status 1"); }, kTimeoutMs))
      << "the run did not end";
  EXPECT_TRUE(RowContains(s.Screen(), "status 1143")) << "ended by SIGTERM";
  EXPECT_FALSE(RowContains(s.Screen(), "tty output"));
  s.Screen().Feed("\x1b[2J\x1b[H");
  s.Type("stty -a; jobs; echo do$((1))ne\r");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return RowContains(t, "do1ne"); }, kTimeoutMs));
  std::string all;
  for (int row = 0; row < s.Screen().Rows(); ++row) all += s.Screen().Text(row) + "\n";
  EXPECT_NE(all.find(" icanon"), std::string::npos) << all;
  EXPECT_EQ(all.find("-icanon"), std::string::npos) << all;
  EXPECT_EQ(all.find("-echo "), std::string::npos) << all;
  EXPECT_EQ(all.find("-icrnl"), std::string::npos) << all;
  EXPECT_EQ(all.find("Stopped"), std::string::npos) << all;
  s.Type("exit\r");
  EXPECT_NE(s.WaitExit(kTimeoutMs), -1);
}

// Under nohup (SIGHUP ignored from the start) a SIGHUP ends nothing; SIGTERM
// still ends the run, by itself, with the terminal given back.
TEST(AppgenSignals, HangUpIgnoredUnderNohupStaysIgnored) {
  TempDir dir;
  pty::Session::Options o = In(dir);
  o.beforeExec = [] { ::signal(SIGHUP, SIG_IGN); };
  pty::Session s({APPGEN_BINARY}, o);
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Signal(SIGHUP);
  s.Type(kDown);
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(2, t); }, kTimeoutMs))
      << "still running after SIGHUP";
  s.Signal(SIGTERM);
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ExpectSaneModes(s.Modes());
}

}  // namespace
}  // namespace e2e
