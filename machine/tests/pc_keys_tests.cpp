/*
 * Checks how pressed keys and typed text turn into the codes a program reads from the emulated
 * keyboard. Two of the tests feed a fresh keyboard, drain its queue and compare the whole
 * sequence, so a missing, extra or reordered code fails as a wrong one does. The third checks the
 * scan codes for Alt through a plain function and needs no keyboard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/pc_keys.h"

namespace {
using machine::PcKey;
using Codes = std::vector<std::uint8_t>;

// Pops until the queue reports empty, so the codes come out in the order a program would read them
// and nothing is left behind.
Codes Drain(machine::Keyboard& kb) {
  Codes out;
  while (!kb.Empty()) out.push_back(kb.Pop());
  return out;
}

// The codes getch returns for each key, from the BIOS's keyboard tables.
TEST(PcKeys, EachKeyGivesTheBiosCodes) {
  // Keys without a character of their own expect two codes, a 0 and then a second one: Up is 0,
  // 72, in that order.
  const struct {
    PcKey key;
    Codes codes;
    const char* name;
  } cases[] = {
      {PcKey::Enter, {13}, "Enter"},         {PcKey::Backspace, {8}, "Backspace"},
      {PcKey::Tab, {9}, "Tab"},              {PcKey::Escape, {27}, "Escape"},
      {PcKey::ShiftTab, {0, 15}, "Shift+Tab"},
      {PcKey::Up, {0, 72}, "Up"},            {PcKey::Down, {0, 80}, "Down"},
      {PcKey::Left, {0, 75}, "Left"},        {PcKey::Right, {0, 77}, "Right"},
      {PcKey::Home, {0, 71}, "Home"},        {PcKey::End, {0, 79}, "End"},
      {PcKey::PageUp, {0, 73}, "PgUp"},      {PcKey::PageDown, {0, 81}, "PgDn"},
      {PcKey::Insert, {0, 82}, "Ins"},       {PcKey::Delete, {0, 83}, "Del"},
      {PcKey::F1, {0, 59}, "F1"},            {PcKey::F2, {0, 60}, "F2"},
      {PcKey::F3, {0, 61}, "F3"},            {PcKey::F4, {0, 62}, "F4"},
      {PcKey::F5, {0, 63}, "F5"},            {PcKey::F6, {0, 64}, "F6"},
      {PcKey::F7, {0, 65}, "F7"},            {PcKey::F8, {0, 66}, "F8"},
      {PcKey::F9, {0, 67}, "F9"},            {PcKey::F10, {0, 68}, "F10"},
      {PcKey::F11, {0, 133}, "F11"},         {PcKey::F12, {0, 134}, "F12"},
  };
  for (const auto& c : cases) {
    // A new keyboard for each case, so codes left over from one cannot reach the next.
    machine::Keyboard kb;
    machine::Press(kb, c.key);
    EXPECT_EQ(Drain(kb), c.codes) << c.name;
  }
}

TEST(PcKeys, TypedTextBecomesCodePage437) {
  const struct {
    // Literals are split where a letter from a to f follows a hex escape, which would otherwise
    // take it as one more digit: "\xac" "b" must not become \xacb.
    std::string utf8;
    Codes codes;
    const char* name;
  } cases[] = {
      {"aZ 7~", {'a', 'Z', ' ', '7', '~'}, "printable ASCII as it is"},
      {"\xc3\xa9\xc3\x87\xc3\xbc", {0x82, 0x80, 0x81}, "accented letters"},
      {"\xe2\x94\x80\xe2\x96\x88\xe2\x96\x91", {0xC4, 0xDB, 0xB0}, "box, block and shade"},
      {"\xc3\x9f\xce\xb2", {0xE1, 0xE1}, "sharp s and its Greek look-alike"},
      {"\xc2\xa0", {0xFF}, "no-break space"},
      {"a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c", {'a', 'b', 'c'}, "no CP437 form: dropped"},
      {"\xc2\xa7\xc2\xb6\xe2\x98\xba\xe2\x96\xb2\xe2\x86\x94", {0x15, 0x14, 0x01, 0x1E, 0x1D},
       "section, pilcrow and the other picture glyphs of codes 1-31"},
      {"\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x8b\xe2\x97\x99\xe2\x99\xaa\xe2\x86\x90", {},
       "glyphs of bell, Backspace, Tab, line feed, Enter, Escape: dropped"},
      {"\xe2\x8c\x82", {}, "the house of 7Fh is DEL: dropped"},
      {"\t\r\x1b\x7f", {}, "control characters: dropped"},
      {"\xc3" "a\x80" "b\xed\xa0\x80" "c\xc0\xaf" "d\xe2\x94", {'a', 'b', 'c', 'd'}, "no UTF-8: dropped"},
  };
  for (const auto& c : cases) {
    machine::Keyboard kb;
    // The result counts codes queued, not bytes read: the euro sign case is 10 bytes long and
    // gives 3.
    EXPECT_EQ(machine::Type(kb, c.utf8), c.codes.size()) << c.name;
    EXPECT_EQ(Drain(kb), c.codes) << c.name;
  }
}

// Alt with a key of the main block, as the BIOS's table of scan codes has it.
TEST(PcKeys, AltWithALetterOrDigitIsItsScanCode) {
  const struct {
    // Letters come in both cases, since Alt's code is that of the key; an expected 0 means the
    // character has no such code.
    char32_t c;
    std::uint8_t scan;
  } cases[] = {
      {'q', 0x10}, {'P', 0x19}, {'a', 0x1E}, {'h', 0x23}, {'L', 0x26}, {'z', 0x2C},
      {'x', 0x2D}, {'m', 0x32}, {'1', 0x78}, {'9', 0x80}, {'0', 0x81},
      {' ', 0}, {'-', 0}, {0xE9, 0}, {'@', 0},
  };
  // The cast prints the character as a number; C++20 deletes streaming a char32_t to a narrow
  // stream.
  for (const auto& c : cases) EXPECT_EQ(machine::AltScanOf(c.c), c.scan) << static_cast<unsigned>(c.c);
}

}  // namespace
