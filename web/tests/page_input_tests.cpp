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
      {"text \xE2\x98\xBA", {}},       // a picture glyph of code 1 types no Ctrl+A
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

}  // namespace
