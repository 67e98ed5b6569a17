// The page's key and paste events as the BIOS codes a DOS program reads:
// expected codes from the PC keyboard's scan codes and code page 437.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "web/page_input.h"

namespace {

std::vector<int> Codes(const std::vector<std::string>& events) {
  machine::Keyboard keyboard;
  std::size_t counted = 0;
  for (const std::string& e : events) counted += web::QueueInput(keyboard, e);
  std::vector<int> codes;
  while (!keyboard.Empty()) codes.push_back(keyboard.Pop());
  EXPECT_EQ(counted, codes.size());
  return codes;
}

struct Case {
  const char* event;
  std::vector<int> codes;
};

TEST(PageInput, KeysAsTheBiosGivesThem) {
  const Case cases[] = {
      {"key Enter", {13}},          {"key Backspace", {8}},      {"key Tab", {9}},
      {"key shift+Tab", {0, 15}},   {"key Escape", {27}},        {"key ArrowUp", {0, 72}},
      {"key ArrowDown", {0, 80}},   {"key ArrowLeft", {0, 75}},  {"key ArrowRight", {0, 77}},
      {"key Home", {0, 71}},        {"key End", {0, 79}},        {"key PageUp", {0, 73}},
      {"key PageDown", {0, 81}},    {"key Insert", {0, 82}},     {"key Delete", {0, 83}},
      {"key F1", {0, 59}},          {"key F10", {0, 68}},        {"key F11", {0, 133}},
      {"key F12", {0, 134}},        {"key shift+ArrowUp", {0, 72}},
      {"key alt+x", {0, 0x2D}},     {"key alt+q", {0, 0x10}},    {"key alt+7", {0, 0x7E}},
      {"key alt+-", {}},            {"key alt+xy", {}},          {"key alt+", {}},
      // Keys the PC keyboard has not, or that are no key at all.
      {"key CapsLock", {}},         {"key Unidentified", {}},    {"key ", {}},
      {"keyArrowUp", {}},           {"mouse 1 2", {}},           {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Codes({c.event}), c.codes) << c.event;
}

TEST(PageInput, TypedCharactersInCodePage437) {
  const Case cases[] = {
      {"text a", {'a'}},
      {"text Z", {'Z'}},
      {"text  ", {' '}},
      {"text ~", {'~'}},
      {"text \xC3\xA9", {0x82}},       // e acute
      {"text \xC3\x9C", {0x9A}},       // U diaeresis
      {"text \xC2\xA3", {0x9C}},       // pound sign
      {"text \xE2\x96\x91", {0xB0}},   // light shade
      {"text \xCE\xB1", {0xE0}},       // alpha
      {"text \xE2\x82\xAC", {}},       // the euro sign: not in the code page
      {"text \xC2\xA7\xC2\xB6", {0x15, 0x14}},  // section and pilcrow
      {"text \xE2\x99\xAA", {}},       // the music note of 13 is no Enter
      {"text \xFF", {}},               // no UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(Codes({c.event}), c.codes) << c.event;
}

TEST(PageInput, PastedTextTypedWithLineBreaksAsEnter) {
  const Case cases[] = {
      {"text ab\ncd", {'a', 'b', 13, 'c', 'd'}},
      {"text ab\r\ncd", {'a', 'b', 13, 'c', 'd'}},
      {"text ab\rcd", {'a', 'b', 13, 'c', 'd'}},
      {"text \n\n", {13, 13}},
      {"text \r\n\r\n", {13, 13}},
      {"text a\tb", {'a', 9, 'b'}},
      {"text caf\xC3\xA9\n", {'c', 'a', 'f', 0x82, 13}},
      {"text a\x01" "b", {'a', 'b'}},  // other control characters are no keys
  };
  for (const Case& c : cases) EXPECT_EQ(Codes({c.event}), c.codes) << c.event;
  EXPECT_EQ(Codes({"text hi", "key Enter", "text x"}), (std::vector<int>{'h', 'i', 13, 'x'}));
}

// The screen as text: what the program wrote, row for row, code page 437 to
// Unicode, each row without its trailing spaces.
TEST(PageInput, ScreenTextIsTheCardsCharacters) {
  machine::Machine pc;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) pc.MemWrite(0xB8000 + ((row - 1) * 80 + column - 1) * 2, ' ');
  const auto put = [&](int column, int row, const std::vector<std::uint8_t>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i)
      pc.MemWrite(0xB8000 + ((row - 1) * 80 + column - 1 + static_cast<int>(i)) * 2, codes[i]);
  };
  put(3, 1, {'m', 'a', 'i', 'n'});
  put(1, 2, {0xC9, 0xCD, 0x82, 0x15, 0x00, 'x'});
  put(80, 25, {0xDB});
  const std::string text = web::ScreenText(pc);
  std::string want = "  main\n\u2554\u2550\u00e9\u00a7 x";
  for (int row = 3; row <= 24; ++row) want += "\n";
  want += "\n" + std::string(79, ' ') + "\u2588";
  EXPECT_EQ(text, want);
}

}  // namespace
