// Every binary's command line, answered before anything else runs: each runs
// in a terminal of its own (a pseudo-terminal whose modes `stty -g` reads
// before and after), its standard output and error sent to files, so the
// terminal shows only what the shell around it printed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/install/binaries.h"
#include "tests/pty/pty_harness.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"

namespace install_test {
namespace {

enum class Answer { Help, Version, Refused };

struct Case {
  std::string caseName;
  const char* name;  // for testsupport::CaseName
  const Binary* binary;
  std::vector<std::string> args;
  Answer answer;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.caseName; }

// Kept for the whole run: each case's name points into it.
const std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  if (!cases.empty()) return cases;
  auto add = [&](const Binary& b, const std::string& what, std::vector<std::string> args, Answer answer) {
    cases.push_back({std::string(b.name) + " " + what, nullptr, &b, std::move(args), answer});
  };
  for (const Binary& b : Binaries()) {
    add(b, "help", {"--help"}, Answer::Help);
    add(b, "version", {"--version"}, Answer::Version);
    add(b, "unknown option", {"--frobnicate"}, Answer::Refused);
    add(b, "unknown short option", {"-q"}, Answer::Refused);
    if (!b.takesArguments) {
      add(b, "h", {"-h"}, Answer::Help);
      add(b, "an argument", {"kvrn_an.APP"}, Answer::Refused);
      add(b, "an argument after dashes", {"--", "x"}, Answer::Refused);
      add(b, "help before an unknown option", {"--help", "--frobnicate"}, Answer::Help);
      add(b, "unknown option before help", {"--frobnicate", "--help"}, Answer::Refused);
    }
  }
  for (Case& c : cases) c.name = c.caseName.c_str();
  return cases;
}

struct TerminalRun {
  int status = -1;       // the binary's, as the shell saw it
  std::string before;    // stty -g before it ran
  std::string after;     // and after
  std::string terminal;  // everything the terminal was sent
  std::string out, err;
};

TerminalRun RunInTerminal(const Binary& b, const std::vector<std::string>& args) {
  testsupport::TempDir dir;
  std::vector<std::string> argv = {"/bin/sh", "-c",
                                   "stty -g; \"$0\" \"$@\" > out 2> err; echo \"status $?\"; stty -g", b.path};
  argv.insert(argv.end(), args.begin(), args.end());
  pty::Session::Options o;
  o.workingDirectory = dir.path.string();
  pty::Session s(argv, o);
  TerminalRun run;
  const int shell = s.WaitExit(20000);
  EXPECT_TRUE(WIFEXITED(shell) && WEXITSTATUS(shell) == 0) << "the shell around " << b.name << " ended " << shell;
  run.terminal = s.Output();
  run.out = dir.Read("out");
  run.err = dir.Read("err");
  // The shell's three lines, CR LF after each as the terminal sends them.
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = run.terminal.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(run.terminal.substr(at, end - at));
  if (lines.size() == 3 && at == run.terminal.size() && lines[1].starts_with("status ")) {
    run.before = lines[0];
    run.status = std::stoi(lines[1].substr(7));
    run.after = lines[2];
  }
  return run;
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnsweredBeforeTheTerminalIsTouched) {
  const Case& c = GetParam();
  const Binary& b = *c.binary;
  const TerminalRun run = RunInTerminal(b, c.args);
  // The terminal holds the shell's lines and nothing of the binary's.
  ASSERT_FALSE(run.before.empty()) << "the terminal showed: " << run.terminal;
  EXPECT_EQ(run.before, run.after) << "the terminal's modes changed";
  EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << run.terminal;

  const std::string name = b.name;
  switch (c.answer) {
    case Answer::Help:
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(run.out.starts_with("usage: " + name + " ")) << run.out;
      EXPECT_NE(run.out.find("\nexit status:\n"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("  64 "), std::string::npos) << "64 is not among the statuses:\n" << run.out;
      if (!b.environment.empty()) { EXPECT_NE(run.out.find("\nenvironment:\n"), std::string::npos) << run.out; }
      for (const std::string& variable : b.environment)
        EXPECT_NE(run.out.find(variable), std::string::npos) << variable << " is not in\n" << run.out;
      for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u) << "a line wider than a terminal: " << run.out.substr(at, end - at);
      break;
    case Answer::Version:
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, name + " (kavren) " KAVREN_VERSION "\n");
      break;
    case Answer::Refused: {
      EXPECT_EQ(run.status, 64);
      EXPECT_EQ(run.out, "");
      const std::string& offending = c.args[0] == "--" ? c.args[1] : c.args[0];
      EXPECT_TRUE(run.err.starts_with(name + ": ")) << run.err;
      EXPECT_NE(run.err.find("'" + offending + "'"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBinary, CommandLine, testing::ValuesIn(Cases()), testsupport::CaseName{});

// An answer that cannot be written (a full disk) is an error, told on
// standard error, not a silent success.
TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  for (const Binary& b : Binaries())
    for (const char* option : {"--help", "--version"}) {
      const pty::Outcome o = pty::RunWithoutTerminal({"/bin/sh", "-c", "\"$0\" \"$1\" > /dev/full", b.path, option});
      ASSERT_TRUE(WIFEXITED(o.status)) << b.name << " " << option;
      EXPECT_EQ(WEXITSTATUS(o.status), 1) << b.name << " " << option;
      EXPECT_EQ(o.stderrText, std::string(b.name) + ": cannot write to standard output: No space left on device\n");
    }
}

// The programs still run as on DOS without arguments: with no terminal at
// all, appgen says it needs one, so the command line let it start.
TEST(CommandLine, NoArgumentsRunsTheProgram) {
  const pty::Outcome o = pty::RunWithoutTerminal({APPGEN});
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 2);
  EXPECT_NE(o.stderrText.find("needs a terminal"), std::string::npos) << o.stderrText;
}

}  // namespace
}  // namespace install_test
