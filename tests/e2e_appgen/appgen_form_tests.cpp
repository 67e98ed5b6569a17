// The two application forms of the real program, typed into on a terminal,
// and the files they leave.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "appgen/tests/application_files.h"
#include "tests/e2e_appgen/e2e.h"

namespace e2e {
namespace {

using namespace appgen_files;

// Each answer as typed, Enter after it: mistakes mended with Backspace (DEL)
// and Left, a cut answer, empty answers, a Tab, a Ctrl+J, an e acute, format
// characters; the files they make are in application_files.h.
const std::string artistTyping =
    "Tallx" + kBackspace + "ow" + kEnter +  // handle
    "TLX" + kEnter +                        // alias abbreviation, two fit
    "Jon %s%n" + kEnter +                   // real name
    "Montr\xc3\xa9" "al" + kEnter +         // city
    "555" + kEnter + "123" + kEnter + "45678" + kEnter +
    kEnter + kEnter + kEnter +              // no data line
    "a\tb" + kEnter +
    kEnter +
    "3 yearz" + kLeft + "s" + kEnter +
    "ansi" + kEnter +
    std::string(40, 'x') + kEnter +
    "line one\nline two" + kEnter +
    "c2" + kEnter +
    kEnter;
const std::string distroTyping =
    "Sysop" + kEnter + "4" + kEnter + "Bor" + kBackspace + "ard %n" + kEnter + "Turku/FI" + kEnter +
    kEnter + kEnter + kEnter +
    "555" + kEnter + "999" + kEnter + "0000" + kEnter +
    "bbs@x" + kEnter + "none" + kEnter + "2 yrs" + kEnter + "2 gig" + kEnter + "28800" + kEnter +
    "\t" + kEnter + kEnter + "bye" + kEnter;
bool Holds(const TempDir& dir, const char* file, const std::string& bytes) { return dir.Read(file) == bytes; }

TEST(AppgenForms, BothFormsFilledInAndTheirFiles) {
  TempDir dir;
  pty::Session s({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));

  s.Type(kEnter);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    return std::filesystem::exists(dir.path / "kvrn_an.APP");
  }, kTimeoutMs));
  s.Type(artistTyping);
  // Complete on disk while the form's first prompt waits.
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return Holds(dir, "kvrn_an.APP", kArtistFile); },
                        kTimeoutMs))
      << dir.Read("kvrn_an.APP");
  EXPECT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(17).find("kvrn_an dot app") != std::string::npos;
  }, kTimeoutMs)) << s.Screen().Text(17);
  s.Pump(300);
  EXPECT_FALSE(MenuShown(s.Screen()));
  // A cursor key: its first code ends the form screen, its second the thank-you page.
  s.Type(kDown);
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));

  s.Type(kDown + kEnter + distroTyping + " ");
  // On disk before its name is shown, though the file stays open to the end.
  EXPECT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return Holds(dir, "kvrn_ds.APP", kDistroFile); },
                        kTimeoutMs))
      << dir.Read("kvrn_ds.APP");
  s.Type(" ");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    return MenuWith(1, t) && Holds(dir, "kvrn_ds.APP", kDistroFile);
  }, kTimeoutMs))
      << dir.Read("kvrn_ds.APP");

  // Again, with one answer: the artist's file is replaced, the distro's stays.
  s.Type(kEnter + "again" + kEnter + std::string(17, '\r') + "  ");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    // The form empties the file when it starts and fills it at its end.
    const std::size_t size = dir.Read("kvrn_an.APP").size();
    return MenuWith(1, t) && size > 0 && size < kArtistFile.size();
  }, kTimeoutMs));
  EXPECT_EQ(dir.Read("kvrn_an.APP"), kArtistAgainFile);
  EXPECT_EQ(dir.Read("kvrn_ds.APP"), kDistroFile);

  s.Type(kUp + kEnter);
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(AppgenForms, FileThatCannotBeCreatedShowsWhyAndTheMenuComesBack) {
  TempDir dir;
  std::filesystem::create_directory(dir.path / "kvrn_an.APP");
  pty::Session s({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kEnter);
  ASSERT_TRUE(s.WaitForText("the phile kvrn_an.APP cOuld nOt be created:", kTimeoutMs));
  EXPECT_TRUE(s.Screen().Contains("Is a directory"));
  EXPECT_TRUE(s.Screen().Contains("nOthing was written."));
  s.Type("x");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return MenuWith(1, t); }, kTimeoutMs));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "kvrn_an.APP"));
  s.Type(kUp + kEnter);
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A terminal's keys for the signs and chords other hosts get too: the
// section sign and pilcrow in UTF-8 are 15h and 14h; e and a combining acute
// (a dead key's result as some terminals send it) is 82h; Alt+X (ESC x) is
// the PC's 0 and 2Dh, which the field passes by.
TEST(AppgenForms, SignsAccentsAndAltLetterAsOnThePc) {
  TempDir dir;
  pty::Session s({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kDown + kEnter);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    return std::filesystem::exists(dir.path / "kvrn_ds.APP");
  }, kTimeoutMs));
  s.Type("a\xc2\xa7\xc2\xb6" "e\xcc\x81\x1bx" "b\r4\rNode\r");
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(11).find("[....") != std::string::npos;
  }, kTimeoutMs)) << s.Screen().Text(11);
  s.Signal(SIGTERM);
  s.WaitExit(kTimeoutMs);
  EXPECT_EQ(dir.Read("kvrn_ds.APP"),
            kDistroHeader + "yOur alias: a\x15\x14\x82" "b\r\nnumbah Of nOdes: 4\r\nbOard name: Node\r\n");
}

struct Interruption {
  const char* name;
  int signal;  // 0: Ctrl+C typed
};
void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

class AppgenInterrupted : public testing::TestWithParam<Interruption> {};

TEST_P(AppgenInterrupted, EveryAnswerSoFarIsInTheFile) {
  TempDir dir;
  pty::Session s({APPGEN_BINARY}, In(dir));
  ASSERT_TRUE(s.WaitFor(MenuShown, kTimeoutMs));
  s.Type(kDown + kEnter);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    return std::filesystem::exists(dir.path / "kvrn_ds.APP");
  }, kTimeoutMs));
  s.Type("Sysop\r4\rNode\r");
  // The fourth field's mark shows once the third answer has gone to the file.
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(11).find("[....") != std::string::npos;
  }, kTimeoutMs)) << s.Screen().Text(11);
  if (GetParam().signal) s.Signal(GetParam().signal);
  else s.Type("\x03");
  // The process ends by the signal itself, Ctrl+C's being SIGINT.
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam().signal ? GetParam().signal : SIGINT);
  EXPECT_EQ(dir.Read("kvrn_ds.APP"),
            kDistroHeader + "yOur alias: Sysop\r\nnumbah Of nOdes: 4\r\nbOard name: Node\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, AppgenInterrupted,
                         testing::Values(Interruption{"CtrlC", 0}, Interruption{"Term", SIGTERM},
                                         Interruption{"HangUp", SIGHUP},
                                         // No handler runs: only what was handed over is there.
                                         Interruption{"Kill", SIGKILL}),
                         [](const testing::TestParamInfo<Interruption>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace e2e
