// appgen and the loader as native doors: started as a board starts a door in
// a pty (TERM=pc3, a DOOR32.SYS in the node's folder, SBBSNODE set), seen by
// a terminal that shows code page 437, and checked against what a CTerm
// screen would show of the same bytes.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "appgen/tests/application_files.h"
#include "appgen_assets.h"
#include "tests/door/board.h"
#include "tests/door/door_test_support.h"
#include "tests/e2e_appgen/e2e.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr int kTimeoutMs = 30000;

using doortest::Board;
using doortest::Caller27;

bool Holds(const fs::path& file, const std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {}) == bytes;
}
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StdioDoor, ArtistFormInTheCallersOwnFolderAsCtermShowsIt) {
  Board b;
  const std::string drop = b.Drop(Caller27());
  pty::Session s({APPGEN_BINARY, "--door", drop, "--door-data", b.data.string()}, b.Options());
  ASSERT_TRUE(s.WaitFor(e2e::MenuShown, kTimeoutMs)) << s.Screen().Text(20);
  // Code page 437 a byte a glyph, never UTF-8; autowrap held off first.
  EXPECT_EQ(s.Output().find("\xe2\x96"), std::string::npos);
  EXPECT_NE(s.Output().find("\x1b[?7l"), std::string::npos);

  s.Type(e2e::kEnter + doortest::ArtistTyping());
  fs::path app;
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    const auto runs = doortest::RunsOf(b.data, 27);
    if (runs.size() != 1) return false;
    app = runs[0] / "kvrn_an.APP";
    return Holds(app, appgen_files::kArtistFile);
  }, kTimeoutMs)) << Read(app);
  // The run's folder: the caller's number, the time, the node; nothing in
  // the node's folder or under the alias.
  EXPECT_TRUE(app.parent_path().filename().string().ends_with("Z-node3")) << app;
  EXPECT_FALSE(fs::exists(b.node / "kvrn_an.APP"));
  EXPECT_EQ(fs::directory_iterator(b.data)->path().filename(), "user-27");

  // Every byte so far, through CTerm's immediate wrap: never a scroll, and
  // the very picture the terminal shows.
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) {
    return t.Text(17).find("kvrn_an dot app") != std::string::npos;
  }, kTimeoutMs));
  s.Pump(300);
  cterm::Model model;
  model.Feed(s.Output());
  EXPECT_EQ(model.Scrolls(), 0);
  EXPECT_EQ(doortest::Differences(model, s.Screen()), "");

  s.Type(e2e::kDown);
  ASSERT_TRUE(s.WaitFor([](const pty::VirtualTerminal& t) { return e2e::MenuWith(1, t); }, kTimeoutMs));
  s.Type(e2e::kUp + e2e::kEnter);
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  cterm::Model after;
  after.Feed(s.Output());
  EXPECT_TRUE(after.Autowrap()) << "autowrap not given back";
}

// Whatever TERM the board sets, the caller gets code page 437 and ANSI: the
// board's caller is an ANSI terminal when the drop file says so.
TEST(StdioDoor, AnyTermOfTheBoardGivesTheCallerCodePage437) {
  for (const char* term : {"pc3", "ansi", "xterm", "dumb"}) {
    SCOPED_TRACE(term);
    Board b;
    pty::Session s({APPGEN_BINARY, "--door", b.Drop(Caller27()), "--door-data", b.data.string()}, b.Options(term));
    ASSERT_TRUE(s.WaitFor(e2e::MenuShown, kTimeoutMs)) << s.Screen().Text(20);
    EXPECT_EQ(s.Output().find("\xe2\x96"), std::string::npos);
    EXPECT_NE(s.Output().find("\x1b[?7l"), std::string::npos);
    s.Type(e2e::kUp + e2e::kEnter);
    const int status = s.WaitExit(kTimeoutMs);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A run that wrote nothing leaves no folder.
    EXPECT_TRUE(doortest::RunsOf(b.data, 27).empty());
  }
}

// A board that converts for its UTF-8 callers asks for UTF-8 itself.
TEST(StdioDoor, Utf8OnlyWhereTheSysopAsks) {
  Board b;
  pty::Session::Options o = b.Options();
  o.charset.clear();  // the terminal decodes UTF-8
  pty::Session s({APPGEN_BINARY, "--door", b.Drop(Caller27()), "--door-data", b.data.string(), "--door-utf8"}, o);
  ASSERT_TRUE(s.WaitFor(e2e::MenuShown, kTimeoutMs)) << s.Screen().Text(20);
  EXPECT_NE(s.Output().find("\xe2\x96"), std::string::npos);
}

// The loader as a log-on advertisement: the whole run in code page 437, the
// signature left, no key needed, no file and no run folder.
TEST(StdioDoor, LoaderAsALogOnAdvertisement) {
  Board b;
  pty::Session s({LOADER_BINARY, "--door", b.Drop(Caller27()), "--door-data", b.data.string()}, b.Options());
  ASSERT_TRUE(s.WaitForText("THE BRASS LANTERN", kTimeoutMs)) << s.Screen().Text(17);
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(s.Screen().Contains("TBL loader 06/96 by Tallow/KVRN"));
  EXPECT_EQ(s.Output().find("\xe2\x96"), std::string::npos);
  cterm::Model model;
  model.Feed(s.Output());
  EXPECT_TRUE(model.Autowrap());
  EXPECT_TRUE(doortest::RunsOf(b.data, 27).empty());
}

// The caller hangs up mid-form: the board's SIGHUP ends the door at once,
// every confirmed answer in the file.
TEST(StdioDoor, HangUpMidFormKeepsEveryAnswer) {
  Board b;
  pty::Session s({APPGEN_BINARY, "--door", b.Drop(Caller27()), "--door-data", b.data.string()}, b.Options());
  ASSERT_TRUE(s.WaitFor(e2e::MenuShown, kTimeoutMs));
  s.Type(e2e::kEnter + "Tallow\rTL\r");
  fs::path app;
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    const auto runs = doortest::RunsOf(b.data, 27);
    if (runs.size() != 1) return false;
    app = runs[0] / "kvrn_an.APP";
    return Read(app).find("yOur alias abb: TL\r\n") != std::string::npos;
  }, kTimeoutMs)) << Read(app);
  EXPECT_EQ(board::HangUp(s.Pid()), SIGHUP);
  const int status = s.WaitExit(kTimeoutMs);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
  EXPECT_EQ(Read(app), appgen_files::kArtistHeader + "yOur handle: Tallow\r\nyOur alias abb: TL\r\n");
}

// A drop file that cannot be used: one line on standard error naming the
// file and its line, a status of its own, nothing written.
TEST(StdioDoor, DropFileRefusals) {
  Board b;
  board::Caller c = Caller27();
  std::string bad = board::Door32(c);
  bad.replace(bad.find("\r\n60\r\n"), 6, "\r\nsixty\r\n");
  const std::string badPath = (b.node / "DOOR32.SYS").string();
  std::ofstream(badPath, std::ios::binary) << bad;
  struct Case {
    std::string drop, stderrText;
    int status;
  } cases[] = {
      {badPath, "appgen: " + badPath + ":9: line 9 is not minutes (0-527040): 'sixty'\n", 65},
      {(b.node / "door.sys").string(),
       "appgen: " + (b.node / "door.sys").string() + ": cannot be read: No such file or directory\n", 65},
  };
  for (const Case& k : cases) {
    const pty::Outcome o =
        pty::RunWithoutTerminal({APPGEN_BINARY, "--door", k.drop, "--door-data", b.data.string()}, b.node.string());
    ASSERT_TRUE(WIFEXITED(o.status));
    EXPECT_EQ(WEXITSTATUS(o.status), k.status);
    EXPECT_EQ(o.stderrText, k.stderrText);
    EXPECT_EQ(o.stdoutText, "");
  }
  EXPECT_TRUE(fs::is_empty(b.data));
}

// A caller's folder that is a link (to another caller's, say) is refused
// and left alone, with a line to the caller and one for the sysop.
TEST(StdioDoor, CallersFolderThatIsALinkIsRefused) {
  Board b;
  fs::create_directories(b.data / "user-1");
  fs::create_directory_symlink(b.data / "user-1", b.data / "user-27");
  pty::Session s({APPGEN_BINARY, "--door", b.Drop(Caller27()), "--door-data", b.data.string()}, b.Options());
  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 73);
  EXPECT_TRUE(s.Screen().Contains("This door cannot keep your files today")) << s.Screen().Text(0);
  EXPECT_TRUE(fs::is_empty(b.data / "user-1"));
}

// The caller's time runs out: a warning a minute before on the last row,
// then a line and the end, every answer given kept. (A minute and a bit of
// real time: CHAIN.TXT gives the time in seconds.)
TEST(StdioDoor, TimeUpWarnsThenEndsKeepingTheAnswers) {
  Board b;
  std::string chain = "27\r\nEDITOR\r\nBob Marx\r\n";
  for (int line = 4; line <= 13; ++line) chain += "0\r\n";
  chain += "1\r\n0\r\n63\r\n";
  const std::string drop = (b.node / "CHAIN.TXT").string();
  std::ofstream(drop, std::ios::binary) << chain;
  pty::Session s({APPGEN_BINARY, "--door", drop, "--door-data", b.data.string(), "--door-node", "3"}, b.Options());
  ASSERT_TRUE(s.WaitFor(e2e::MenuShown, kTimeoutMs));
  s.Type(e2e::kEnter + "Tallow\r");
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    const auto runs = doortest::RunsOf(b.data, 27);
    return runs.size() == 1 && Read(runs[0] / "kvrn_an.APP").find("Tallow") != std::string::npos;
  }, kTimeoutMs));
  // The warning goes on the last row with a bell (the loading screen's
  // frames may paint over it before it is looked at).
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) {
    return s.Output().find("One minute of your time on the board is left.") != std::string::npos && t.Bells() == 1;
  }, kTimeoutMs));
  const int status = s.WaitExit(90000);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(s.Screen().Text(0), "Your time on the board is up. Every answer you gave is kept.");
  const auto runs = doortest::RunsOf(b.data, 27);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Read(runs[0] / "kvrn_an.APP"), appgen_files::kArtistHeader + "yOur handle: Tallow\r\n");
}

// CTerm's font and palette sequences as its documentation gives them:
// DCS CTerm:Font:slot:base64 ST loads a font, CSI Ps1 ; Ps2 SP D selects
// one, OSC 4 ; n ; rgb:rr/gg/bb ST sets palette entry n, OSC 104 resets it.
struct CtermLook {
  std::string font;          // the last font loaded, decoded
  int loadedSlot = -1, selectedSlot = -1;
  std::string palette[16];   // "rrggbb" of the entries as last set
  int entriesSet = 0;
  bool paletteReset = false;

  static std::string Unbase64(const std::string& in) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : in) {
      const std::size_t d = digits.find(c);
      if (d == std::string::npos) continue;  // '=' and line breaks
      v = v << 6 | static_cast<unsigned>(d);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += static_cast<char>(v >> bits & 0xFF);
      }
    }
    return out;
  }

  explicit CtermLook(const std::string& out) {
    for (std::size_t at = 0; (at = out.find('\x1b', at)) != std::string::npos; ++at) {
      if (out.compare(at, 13, "\x1bPCTerm:Font:") == 0) {
        const std::size_t colon = out.find(':', at + 13), end = out.find("\x1b\\", at);
        loadedSlot = std::stoi(out.substr(at + 13, colon - at - 13));
        font = Unbase64(out.substr(colon + 1, end - colon - 1));
      } else if (out.compare(at, 4, "\x1b]4;") == 0) {
        const std::size_t semi = out.find(';', at + 4), end = out.find("\x1b\\", at);
        const int n = std::stoi(out.substr(at + 4, semi - at - 4));
        const std::string rgb = out.substr(semi + 5, end - semi - 5);  // rr/gg/bb
        palette[n & 15] = rgb.substr(0, 2) + rgb.substr(3, 2) + rgb.substr(6, 2);
        ++entriesSet;
      } else if (out.compare(at, 7, "\x1b]104\x1b\\") == 0) {
        paletteReset = true;
      } else if (out.compare(at, 2, "\x1b[") == 0) {
        const std::size_t end = out.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
                                                  at + 2);
        if (end != std::string::npos && out[end] == 'D' && out[end - 1] == ' ') {
          const std::string params = out.substr(at + 2, end - 1 - at - 2);
          const std::size_t semi = params.find(';');
          if (semi != std::string::npos && std::stoi(params.substr(0, semi)) == 0)
            selectedSlot = std::stoi(params.substr(semi + 1));
        }
      }
    }
  }
};

// A caller in SyncTERM: the terminal answers as CTerm does (played here,
// the terminal under test answering nothing itself), and the program's own
// font and its fades reach it.
TEST(CtermDoor, TheProgramsFontAndPaletteWhereCtermSaysItCan) {
  Board b;
  pty::Session::Options o = b.Options("syncterm");
  o.answers = false;
  pty::Session s({APPGEN_BINARY, "--door", b.Drop(Caller27()), "--door-data", b.data.string()}, o);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return s.Output().find("\x1b[<c\x1b[c") != std::string::npos; },
                        kTimeoutMs));
  s.Type("\x1b[1;1R\x1b[<1;2;3;4;5;6;7c\x1b[=67;84;101;114;109;1;316c");
  ASSERT_TRUE(s.WaitFor(e2e::MenuShown, kTimeoutMs)) << s.Screen().Text(20);
  s.Type(e2e::kEnter);
  // The form is shown in the group's font: the one CTerm was sent last.
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) {
    std::string expected;
    for (int code = 0; code < 256; ++code)
      for (int line = 0; line < 16; ++line) expected += static_cast<char>(appgen::appgenFont.bytes[code * 32 + line]);
    return CtermLook(s.Output()).font == expected;
  }, kTimeoutMs));
  s.Pump(500);
  const CtermLook look(s.Output());
  EXPECT_EQ(look.loadedSlot, 43);
  EXPECT_EQ(look.selectedSlot, 43);
  // The fades went entry by entry; faded in, the entries are the card's 16
  // colours, by ANSI number: black, red, green, brown, blue, magenta, cyan,
  // light grey, then the bright ones.
  EXPECT_GT(look.entriesSet, 16 * 4);
  const char* const kCard[16] = {"000000", "aa0000", "00aa00", "aa5500", "0000aa", "aa00aa", "00aaaa", "aaaaaa",
                                 "555555", "ff5555", "55ff55", "ffff55", "5555ff", "ff55ff", "55ffff", "ffffff"};
  for (int n = 0; n < 16; ++n) EXPECT_EQ(look.palette[n], kCard[n]) << "entry " << n;
  // On the way out the terminal's own font and palette come back.
  s.Signal(SIGHUP);
  s.WaitExit(kTimeoutMs);
  const CtermLook after(s.Output());
  EXPECT_TRUE(after.paletteReset);
  EXPECT_EQ(after.selectedSlot, 0);
}

// Where CTerm's attributes say nothing of fonts and palette, neither is sent.
TEST(CtermDoor, NoFontOrPaletteWhereNotSaid) {
  Board b;
  pty::Session s({APPGEN_BINARY, "--door", b.Drop(Caller27()), "--door-data", b.data.string()}, b.Options());
  ASSERT_TRUE(s.WaitFor(e2e::MenuShown, kTimeoutMs));
  EXPECT_EQ(s.Output().find("CTerm:Font"), std::string::npos);
  EXPECT_EQ(s.Output().find("\x1b]4;"), std::string::npos);
}

}  // namespace
