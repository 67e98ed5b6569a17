/*
 * Turns key presses and typed text into the codes a program reads from the keyboard buffer. Press
 * asks AsciiOf first and falls back to ScanOf, so a new PcKey needs a case in one of the two
 * switches. Type decodes UTF-8 one character at a time and lets TypedCode choose or refuse each
 * code. Nothing is kept between calls; the Keyboard passed in holds the result.
 */
#include "machine/pc_keys.h"

#include "render/cp437.h"
#include "render/utf8.h"

namespace machine {

std::optional<std::uint8_t> AsciiOf(PcKey key) {
  switch (key) {
    case PcKey::Enter: return 13;
    case PcKey::Backspace: return 8;
    case PcKey::Tab: return 9;
    case PcKey::Escape: return 27;
    default: return std::nullopt;
  }
}

std::uint8_t ScanOf(PcKey key) {
  switch (key) {
    case PcKey::ShiftTab: return kScanShiftTab;
    case PcKey::Up: return kScanUp;
    case PcKey::Down: return kScanDown;
    case PcKey::Left: return kScanLeft;
    case PcKey::Right: return kScanRight;
    case PcKey::Home: return kScanHome;
    case PcKey::End: return kScanEnd;
    case PcKey::PageUp: return kScanPgUp;
    case PcKey::PageDown: return kScanPgDn;
    case PcKey::Insert: return kScanIns;
    case PcKey::Delete: return kScanDel;
    case PcKey::F11: return kScanF11;
    case PcKey::F12: return kScanF12;
    default: break;
  }
  // Relies on F1 to F10 standing consecutively in PcKey: F3 gives 59 + 2 = 61.
  if (key >= PcKey::F1 && key <= PcKey::F10)
    return static_cast<std::uint8_t>(kScanF1 + (static_cast<int>(key) - static_cast<int>(PcKey::F1)));
  return 0;
}

std::uint8_t AltScanOf(char32_t c) {
  // The letters' scan codes follow the rows of the keyboard: Q-P from 10h,
  // A-L from 1Eh, Z-M from 2Ch. Alt with 1-9 and 0 gives 78h-81h.
  static constexpr char kRows[] = "qwertyuiop\0asdfghjkl\0zxcvbnm";
  static constexpr std::uint8_t kRowStart[] = {0x10, 0x1E, 0x2C};
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  int row = 0, column = 0;
  // A zero byte in kRows ends a keyboard row, so 's' is found at row 1, column 1 and gives 1Eh + 1
  // = 1Fh.
  for (std::size_t i = 0; i + 1 < sizeof kRows; ++i) {
    if (kRows[i] == '\0') {
      ++row;
      column = 0;
      continue;
    }
    if (static_cast<char32_t>(kRows[i]) == c) return static_cast<std::uint8_t>(kRowStart[row] + column);
    ++column;
  }
  return 0;
}

void Press(Keyboard& keyboard, PcKey key) {
  if (const auto ascii = AsciiOf(key)) keyboard.Push(*ascii);
  else keyboard.PushExtended(ScanOf(key));
}

int TypedCode(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  if (u < 0x80) return -1;
  const int code = cp437::fromUnicode(u);
  switch (code) {
    // A queued 0 would read as the first half of an extended key.
    case 0: case 7: case 8: case 9: case 10: case 13: case 27: case 0x7F: return -1;
    default: return code;
  }
}

std::size_t Type(Keyboard& keyboard, std::string_view text) {
  std::size_t queued = 0;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded d = utf8::Decode(text, at);
    at += d.length;
    if (d.status != utf8::Decoded::kChar) continue;
    const int code = TypedCode(d.code);
    // Dropped before the cast, which would turn -1 into the code FFh.
    if (code < 0) continue;
    keyboard.Push(static_cast<std::uint8_t>(code));
    ++queued;
  }
  return queued;
}

}  // namespace machine
