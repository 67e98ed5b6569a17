#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Codes = std::vector<std::uint8_t>;

struct KeyCase {
  const char* name;
  std::string bytes;
  Codes codes;
};

Codes Decode(const std::string& bytes) {
  terminal::KeyDecoder d;
  Codes out;
  d.Feed(bytes, out);
  d.Timeout(out);
  return out;
}

const KeyCase kKeys[] = {
    {"printable", "aZ 7~", {'a', 'Z', ' ', '7', '~'}},
    {"Enter is CR", "\r", {13}},
    {"Ctrl+J is LF", "\n", {10}},
    {"Backspace as DEL", "\x7f", {8}},
    {"Backspace as BS", "\b", {8}},
    {"Tab", "\t", {9}},
    {"Ctrl+A and Ctrl+Z", "\x01\x1a", {1, 26}},
    {"lone Escape", "\x1b", {27}},
    {"two Escapes", "\x1b\x1b", {27, 27}},
    {"CSI cursor keys", "\x1b[A\x1b[B\x1b[D\x1b[C", {0, 72, 0, 80, 0, 75, 0, 77}},
    {"SS3 cursor keys", "\x1bOA\x1bOB\x1bOD\x1bOC", {0, 72, 0, 80, 0, 75, 0, 77}},
    {"Ctrl+Up, Shift+Right", "\x1b[1;5A\x1b[1;2C", {0, 72, 0, 77}},
    {"Home End CSI and SS3", "\x1b[H\x1b[F\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79}},
    {"VT220 editing keys", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~", {0, 71, 0, 82, 0, 83, 0, 79, 0, 73, 0, 81}},
    {"rxvt Home End", "\x1b[7~\x1b[8~", {0, 71, 0, 79}},
    {"Ctrl+Del", "\x1b[3;5~", {0, 83}},
    {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1-F5 VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"F11 F12", "\x1b[23~\x1b[24~", {0, 133, 0, 134}},
    {"Shift+F1 xterm", "\x1b[1;2P", {0, 59}},
    {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"Shift+Tab", "\x1b[Z", {0, 15}},
    {"unknown CSI swallowed", "\x1b[99~x\x1b[?1;2cy\x1b[<0;3;4Mz", {'x', 'y', 'z'}},
    {"paste brackets swallowed", "\x1b[200~ab\x1b[201~", {'a', 'b'}},
    {"Alt+letter and Alt+digit: 0 and the scan code", "\x1bxq\x1b" "A\x1b" "1", {0, 0x2D, 'q', 0, 0x1E, 0, 0x78}},
    {"Alt+punctuation swallowed", "\x1b-q", {'q'}},
    {"UTF-8 letters to CP437", "\xc3\xa9\xc3\x87\xc3\xbc", {130, 128, 129}},
    {"UTF-8 box and block", "\xe2\x94\x80\xe2\x96\x88", {196, 219}},
    {"UTF-8 outside CP437 ignored", "a\xe2\x82\xac\xf0\x9f\x98\x80" "b", {'a', 'b'}},
    {"section, pilcrow, smiley: their codes", "\xc2\xa7\xc2\xb6\xe2\x98\xba", {0x15, 0x14, 0x01}},
    {"glyphs of Enter and Escape are no keys", "\xe2\x99\xaa\xe2\x86\x90", {}},
    {"broken UTF-8 dropped", "\xc3" "a\x80" "b", {'a', 'b'}},
    {"overlong and surrogate forms are no key", "\xe0\x83\xa9\xc1\xa9" "a\xed\xa0\x80" "b", {'a', 'b'}},
    {"sequence broken by another", "\x1b[1\x1b[A", {0, 72}},
    {"keypad Enter", "\x1bOM", {13}},
    {"X10 mouse reports dropped whole", "a\x1b[M !!b\x1b[M\xe0\xff\x80" "c", {'a', 'b', 'c'}},
    {"cursor report is no key", "\x1b[12;40Rq\x1b[1;1Rr", {'q', 'r'}},
    {"Ctrl+F3 is F3", "\x1b[1;5R", {0, 61}},
    {"OSC colour answer to ST", "a\x1b]11;rgb:0000/0000/0000\x1b\\b", {'a', 'b'}},
    {"OSC title to BEL", "\x1b]0;title\ax", {'x'}},
    {"DCS answer to ST", "\x1bP1+r544e=787465726d\x1b\\y", {'y'}},
    {"APC graphics answer to ST", "\x1b_Gi=31;OK\x1b\\z", {'z'}},
    {"PM then SOS", "\x1b^private\x1b\\\x1bXstart\aq", {'q'}},
    {"PM to BEL", "\x1b^message\a\r", {13}},
    {"string body of other bytes", "\x1b]52;c;\x9b\xc3\xa9YQ==\a!", {'!'}},
    // What no answer holds shows the opener was an Alt key, typed: every
    // byte is the key it is, Alt+Shift+P the BIOS's Alt+P.
    {"Enter after Alt+Shift+P", "\x1bPab\r", {0, 0x19, 'a', 'b', 13}},
    {"a control key in a string's body", "\x1b]52;c;\r\t\x7f\a!", {'5', '2', ';', 'c', ';', 13, 9, 8, 7, '!'}},
    {"Escape inside a string is a key", "\x1b]11;rgb\x1b[Ax", {'1', '1', ';', 'r', 'g', 'b', 0, 72, 'x'}},
    {"Escape Escape inside a string", "\x1b]0;t\x1b\x1b[B", {'0', ';', 't', 27, 0, 80}},
    {"Alt+_ then Alt+], then Tab", "\x1b_x\x1b]y\t", {'x', 'y', 9}},
    {"Alt+Shift+X, then an answer", "\x1bXz\x1b]0;t\x1b\\q", {0, 0x2D, 'z', 'q'}},
};

TEST(KeyDecoder, BytesGiveDosKeyCodes) {
  for (const KeyCase& c : kKeys) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
}

// Every case again, its bytes arriving one read per byte.
TEST(KeyDecoder, SplitReadsGiveTheSameCodes) {
  for (const KeyCase& c : kKeys) {
    if (c.bytes.find('\x1b') != std::string::npos && c.bytes.size() == 1) continue;
    terminal::KeyDecoder d;
    Codes out;
    for (char b : c.bytes) d.Feed(&b, 1, out);
    d.Timeout(out);
    EXPECT_EQ(out, c.codes) << c.name;
  }
}

// A letter with a combining accent after it, as a terminal sends it in one
// write, is the accented letter of code page 437, or the plain letter where
// the code page has no such letter.
TEST(KeyDecoder, CombiningAccentsCompose) {
  const KeyCase cases[] = {
      {"e acute", "e\xcc\x81", {130}},
      {"E acute", "E\xcc\x81", {144}},
      {"n tilde", "n\xcc\x83", {164}},
      {"A ring", "A\xcc\x8a", {143}},
      {"c cedilla", "c\xcc\xa7", {135}},
      {"u diaeresis, then a", "u\xcc\x88" "a", {129, 'a'}},
      {"A grave has no code", "A\xcc\x80", {'A'}},
      {"x takes no accent", "x\xcc\x81", {'x'}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
}

// Asked where its cursor is, the terminal may answer late: the answer is
// dropped even where it looks like a key (row 1, column 5 as Ctrl+F3).
TEST(KeyDecoder, LateCursorReportIsDropped) {
  terminal::KeyDecoder d;
  Codes out;
  d.AwaitCursorReport();
  d.Feed("x\x1b[1;5", out);
  d.Feed("Ry\x1b[1;5R", out);
  EXPECT_EQ(out, (Codes{'x', 'y', 0, 61}));
}

// Keys typed in a terminal of another character set come back as code page 437.
TEST(KeyDecoder, CharacterSetsOfTheTerminal) {
  const struct {
    const char* name;
    terminal::Charset charset;
    const char* codeset;
    std::string bytes;
    Codes codes;
  } cases[] = {
      {"Latin-1", terminal::Charset::kOther, "ISO-8859-1", "\xe9\xc7\xfc\xa3", {130, 128, 129, 156}},
      {"Latin-1 with no CP437 letter", terminal::Charset::kOther, "ISO-8859-1", "a\xc3" "b", {'a', 'b'}},
      {"Latin-9 euro sign has none", terminal::Charset::kOther, "ISO-8859-15", "\xa4\xe9", {130}},
      {"code page 437 raw", terminal::Charset::kCp437, "IBM437", "\x82\xdb\xb0" "a", {130, 219, 176, 'a'}},
      {"code page 437 keeps sequences", terminal::Charset::kCp437, "IBM437", "\x1b[A\x82", {0, 72, 130}},
  };
  for (const auto& c : cases) {
    terminal::KeyDecoder d;
    d.SetCharset(c.charset, c.codeset);
    Codes out;
    d.Feed(c.bytes, out);
    d.Timeout(out);
    EXPECT_EQ(out, c.codes) << c.name;
  }
}

TEST(KeyDecoder, EscapeWaitsUntilNothingFollows) {
  terminal::KeyDecoder d;
  Codes out;
  d.Feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.Pending());
  d.Feed("[", out);
  EXPECT_TRUE(out.empty());
  d.Feed("A", out);
  EXPECT_EQ(out, (Codes{0, 72}));
  EXPECT_FALSE(d.Pending());

  out.clear();
  d.Feed("\x1b", out);
  d.Timeout(out);
  d.Feed("[A", out);  // after the Escape key: two plain characters
  d.Timeout(out);     // (the A waits a moment for an accent)
  EXPECT_EQ(out, (Codes{27, '[', 'A'}));
}

TEST(KeyDecoder, SequenceCutShortIsDroppedNotTyped) {
  terminal::KeyDecoder d;
  Codes out;
  d.Feed("\x1b[1;5", out);
  d.Timeout(out);
  d.Feed("x", out);
  EXPECT_EQ(out, (Codes{'x'}));
}

// The bytes fed in reads of `piece` bytes, then timed out; what the decoder
// held at most between reads.
std::size_t FeedInPieces(const std::string& bytes, std::size_t piece, Codes& out) {
  terminal::KeyDecoder d;
  std::size_t most = 0;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    d.Feed(bytes.data() + at, std::min(piece, bytes.size() - at), out);
    most = std::max(most, d.Held());
  }
  d.Timeout(out);
  return most;
}

// An escape sequence that never ends (a stuck or hostile sender) is dropped
// once it is longer than any key, up to its final byte; what is held back
// stays small however much of it comes, in one read or a byte at a time.
TEST(KeyDecoder, OverlongSequenceIsDroppedToItsFinalByte) {
  const std::string digits(1 << 20, '7');
  const struct {
    const char* name;
    std::string bytes;
    Codes codes;
  } cases[] = {
      {"a megabyte of CSI digits, then Enter", "\x1b[" + digits + "~\r", {13}},
      {"a megabyte of SS3 digits, then a letter", "\x1bO" + digits + "Ab", {'b'}},
      {"broken by a control byte, which counts", "\x1b[" + std::string(100, '1') + "\ta", {9, 'a'}},
      {"64 bytes with the final: still a key (Delete)", "\x1b[" + std::string(60, '0') + "3~", {0, 83}},
      {"65 bytes with the final: dropped, the key after it kept", "\x1b[" + std::string(61, '0') + "3~x", {'x'}},
      {"ended by a control string, dropped whole", "\x1b[" + std::string(100, '1') + "\x1b]0;t\ax", {'x'}},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {c.bytes.size(), std::size_t{4096}, std::size_t{1}}) {
      Codes out;
      const std::size_t most = FeedInPieces(c.bytes, piece, out);
      EXPECT_EQ(out, c.codes) << c.name << ", pieces of " << piece;
      EXPECT_LE(most, terminal::KeyDecoder::kLongestSequence) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(KeyDecoder, PauseEndsAnOverlongSequence) {
  terminal::KeyDecoder d;
  Codes out;
  d.Feed("\x1b[" + std::string(200, '5'), out);
  EXPECT_TRUE(d.Pending());  // the host must time it out
  d.Timeout(out);
  EXPECT_FALSE(d.Pending());
  d.Feed("12", out);
  EXPECT_EQ(out, (Codes{'1', '2'}));
}

// A control string longer than any answer without its end is no answer:
// it is given back as keys, and what is held never grows past the bound, in
// one read or a byte at a time.
TEST(KeyDecoder, UnendedControlStringIsBounded) {
  const std::size_t bound = terminal::KeyDecoder::kLongestString;
  Codes altP(2 + (1 << 20), '1');  // Alt+P (0, scan code 19h), then the body's megabyte
  altP[0] = 0;
  altP[1] = 0x19;
  Codes pastBound(bound, 'a');
  pastBound.insert(pastBound.end(), {'b', 'c'});
  const struct {
    const char* name;
    std::string bytes;
    Codes codes;
  } cases[] = {
      {"just within the bound, then its BEL", "\x1b]" + std::string(bound - 3, 'a') + "\ab", {'b'}},
      {"past the bound: every byte typed", "\x1b]" + std::string(bound, 'a') + "bc", pastBound},
      {"a megabyte of DCS body: all typed", "\x1bP" + std::string(1 << 20, '1'), altP},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {c.bytes.size(), std::size_t{1000}, std::size_t{1}}) {
      Codes out;
      const std::size_t most = FeedInPieces(c.bytes, piece, out);
      EXPECT_EQ(out, c.codes) << c.name << ", pieces of " << piece;
      EXPECT_LE(most, bound) << c.name << ", pieces of " << piece;
    }
  }
}

// A string cut short by the pause, or by the host's moment for it (an Alt
// key, then keys typed one by one): every byte of it is given back as the
// key it is, and the keys after it are keys.
TEST(KeyDecoder, PauseGivesAControlStringBackAsKeys) {
  const struct {
    std::string start;
    Codes codes;
  } cases[] = {
      {"\x1b]11;rgb:00", {'1', '1', ';', 'r', 'g', 'b', ':', '0', '0'}},
      {"\x1b]", {}},
      {"\x1bPq", {0, 0x19, 'q'}},
      {"\x1b_G\x1b", {'G', 27}},
      {"\x1b^a\x1b]b", {'a', 'b'}},
  };
  for (const auto& c : cases) {
    terminal::KeyDecoder d;
    Codes out;
    d.Feed(c.start, out);
    EXPECT_TRUE(d.Pending()) << c.start.substr(1);
    EXPECT_TRUE(d.HoldsString()) << c.start.substr(1);
    d.Timeout(out);
    EXPECT_FALSE(d.Pending()) << c.start.substr(1);
    EXPECT_FALSE(d.HoldsString()) << c.start.substr(1);
    d.Feed("xy", out);
    d.Timeout(out);
    Codes expected = c.codes;
    expected.insert(expected.end(), {'x', 'y'});
    EXPECT_EQ(out, expected) << c.start.substr(1);
  }
}

// What is held is a sequence past doubt only once its parameters (or a
// string's body) have begun: the host waits long for its rest, and only a
// moment for what may be the Escape key or an Alt key.
TEST(KeyDecoder, BegunSequencesAreToldFromALoneEscape) {
  const struct {
    std::string held;
    bool begun;
  } cases[] = {
      {"\x1b", false},      {"\x1b[", false},     {"\x1bO", false},   {"\x1b]", false},   {"\x1bP", false},
      {"\x1b[1", true},     {"\x1b[1;", true},    {"\x1b[?", true},   {"\x1b[M", true},   {"\x1b[M !", true},
      {"\x1bO5", true},     {"\x1b]1", true},     {"\x1bP1+r", true}, {"\x1b]0;t\x1b", true},
      {"\x1b[" + std::string(80, '1'), true},  // overlong, dropped up to its final byte
      {"e", false},
  };
  for (const auto& c : cases) {
    terminal::KeyDecoder d;
    Codes out;
    d.Feed(c.held, out);
    EXPECT_TRUE(out.empty()) << c.held.substr(1);
    EXPECT_TRUE(d.Pending()) << c.held.substr(1);
    EXPECT_EQ(d.HoldsBegunSequence(), c.begun) << c.held.substr(1);
  }
}

}  // namespace
