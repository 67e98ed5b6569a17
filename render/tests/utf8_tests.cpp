/*
 * Checks UTF-8 encoding and decoding on characters of one to four bytes, on broken sequences and
 * on input that stops early. The decoder's three outcomes are kept apart: a character, malformed
 * bytes with a length to skip, and an incomplete tail that more input could still finish.
 */
#include "render/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, EncodesEachLengthAndDecodesItBack) {
  const struct {
    char32_t u;
    std::string bytes;
  } cases[] = {{U'A', "A"},
               {U'\u00E9', "\xc3\xa9"},
               {U'\u2588', "\xe2\x96\x88"},
               {U'\uFFFD', "\xef\xbf\xbd"},
               {U'\U0001F600', "\xf0\x9f\x98\x80"},
               {U'\U0010FFFF', "\xf4\x8f\xbf\xbf"}};
  for (const auto& c : cases) {
    std::string out;
    utf8::Append(out, c.u);
    EXPECT_EQ(out, c.bytes);
    const utf8::Decoded d = utf8::Decode(c.bytes, 0);
    EXPECT_EQ(d.status, utf8::Decoded::kChar) << c.bytes;
    EXPECT_EQ(d.code, c.u) << c.bytes;
    EXPECT_EQ(d.length, c.bytes.size()) << c.bytes;
  }
}

// Bytes that are no character, and how many of them a reader skips before
// it looks for the next one: the sequence up to the byte that breaks it.
TEST(Utf8, RefusesEveryFormThatIsNotTheShortestOfAScalarValue) {
  // The length stops before the first byte that can't continue the sequence. E0 80 AF fails at its
  // second byte, since E0 needs A0 or above there, so one byte is skipped; E2 96 followed by A
  // fails at the third, so two are. Literals are split before A because a hex escape would
  // otherwise take it in as another digit.
  const struct {
    const char* what;
    std::string bytes;
    std::size_t length;
  } cases[] = {
      {"lone continuation byte", "\x80", 1},
      {"overlong two-byte lead C0", "\xc0\xaf", 1},
      {"overlong two-byte lead C1", "\xc1\xbf", 1},
      {"overlong three-byte form", "\xe0\x80\xaf", 1},
      {"overlong four-byte form", "\xf0\x8f\xbf\xbf", 1},
      {"surrogate D800", "\xed\xa0\x80", 1},
      {"past 10FFFF", "\xf4\x90\x80\x80", 1},
      {"lead F5", "\xf5\x80\x80\x80", 1},
      {"lead F7", "\xf7\xbf\xbf\xbf", 1},
      {"lead FE", "\xfe", 1},
      {"lead FF", "\xff", 1},
      {"two-byte lead before ASCII", "\xc3" "A", 1},
      {"three-byte form broken at its third byte", "\xe2\x96" "A", 2},
      {"four-byte form broken at its fourth byte", "\xf0\x9f\x98" "A", 3},
  };
  for (const auto& c : cases) {
    const utf8::Decoded d = utf8::Decode(c.bytes, 0);
    EXPECT_EQ(d.status, utf8::Decoded::kMalformed) << c.what;
    EXPECT_EQ(d.length, c.length) << c.what;
  }
}

// Each input is a valid beginning, so the length covers all the bytes present and a reader can
// keep them until more arrive.
TEST(Utf8, ACharacterCutShortAtTheEndIsIncompleteNotMalformed) {
  for (const std::string bytes : {"\xc3", "\xe2\x96", "\xf0\x9f\x98"}) {
    const utf8::Decoded d = utf8::Decode(bytes, 0);
    EXPECT_EQ(d.status, utf8::Decoded::kIncomplete) << bytes.size();
    EXPECT_EQ(d.length, bytes.size());
  }
  // The boundaries just inside the lead bytes' limits are characters.
  EXPECT_EQ(utf8::Decode("\xe0\xa0\x80", 0).code, U'\u0800');
  // D7FF is the last code before the surrogates; the next second byte, A0, is refused above.
  EXPECT_EQ(utf8::Decode("\xed\x9f\xbf", 0).code, U'\uD7FF');
  // 10000 is the first code that needs four bytes; a second byte of 8F would be overlong.
  EXPECT_EQ(utf8::Decode("\xf0\x90\x80\x80", 0).code, U'\U00010000');
  // Decoding starts at offset 1, past the x, on the lowest two-byte character.
  EXPECT_EQ(utf8::Decode("x\xc2\x80", 1).code, U'\u0080');
}

}  // namespace
