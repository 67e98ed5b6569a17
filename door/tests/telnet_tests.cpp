/*
 * Checks the telnet layer in both directions with literal byte strings. Outgoing text goes through
 * TelnetEscape; incoming bytes go through a TelnetDecoder, whose state lasts from one Feed to the
 * next. The lengths are given wherever a text holds a zero byte, which would otherwise end it
 * early.
 */
#include "door/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace door {
namespace {

TEST(Telnet, DoublesIacGoingOut) {
  EXPECT_EQ(TelnetEscape(std::string("a\xff" "b\xff\xff", 5)), std::string("a\xff\xff" "b\xff\xff\xff\xff", 8));
  EXPECT_EQ(TelnetEscape(std::string("\xdb\xb0", 2)), std::string("\xdb\xb0", 2));
}

// In the CR CR case the second CR is a key of its own and also starts a new wait, so the LF after
// it is swallowed.
TEST(Telnet, TakesCommandsOutOfTheKeys) {
  struct Case {
    const char* name;
    std::string in, keys;
  };
  const Case cases[] = {
      {"plain", "abc", "abc"},
      {"doubled IAC is 255", std::string("x\xff\xffy", 4), std::string("x\xffy", 3)},
      {"negotiation", std::string("a\xff\xfb\x01\xff\xfd\x03" "b", 8), "ab"},
      {"two-byte commands", std::string("\xff\xf1q\xff\xf6", 5), "q"},
      {"terminal type sub", std::string("\xff\xfa\x18\x00" "ANSI\xff\xf0z", 11), "z"},
      {"CR LF is Enter", "a\r\nb", "a\rb"},
      {"CR NUL is Enter", std::string("a\r\0b", 4), "a\rb"},
      {"CR CR", "\r\r\n", "\r\r"},
      {"escape sequence", "\x1b[A", "\x1b[A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole, and one byte a read: a command cut anywhere waits for its rest.
    TelnetDecoder whole, bytes;
    std::string a, b;
    whole.Feed(c.in.data(), c.in.size(), a);
    // The decoder must carry its state across every possible cut.
    for (char ch : c.in) bytes.Feed(&ch, 1, b);
    EXPECT_EQ(a, c.keys);
    EXPECT_EQ(b, c.keys);
  }
}

TEST(Telnet, WindowSizeFromNaws) {
  TelnetDecoder d;
  std::string keys;
  EXPECT_FALSE(d.TakeResized());
  // 80x25, then 132x255 where 255 is doubled inside the subnegotiation.
  const std::string naws("\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0k", 13);
  // The WILL reply before the subnegotiation and the k after it show that only the k counts as
  // typed.
  d.Feed(naws.data(), naws.size(), keys);
  EXPECT_EQ(keys, "k");
  EXPECT_EQ(d.Columns(), 80);
  EXPECT_EQ(d.Rows(), 25);
  EXPECT_TRUE(d.TakeResized());
  EXPECT_FALSE(d.TakeResized());
  // Rows are sent as 00 FF with the FF doubled; undoubled, the data are five bytes again, the one
  // length taken as a size.
  const std::string big("\xff\xfa\x1f\x00\x84\x00\xff\xff\xff\xf0", 10);
  d.Feed(big.data(), big.size(), keys);
  EXPECT_EQ(d.Columns(), 132);
  EXPECT_EQ(d.Rows(), 255);
  EXPECT_TRUE(d.TakeResized());
  // A size of 0 is "not told".
  const std::string zero("\xff\xfa\x1f\x00\x00\x00\x00\xff\xf0", 9);
  d.Feed(zero.data(), zero.size(), keys);
  EXPECT_EQ(d.Columns(), 132);
  EXPECT_FALSE(d.TakeResized());
}

}  // namespace
}  // namespace door
