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
  if (key >= PcKey::F1 && key <= PcKey::F10)
    return static_cast<std::uint8_t>(kScanF1 + (static_cast<int>(key) - static_cast<int>(PcKey::F1)));
  return 0;
}

void Press(Keyboard& keyboard, PcKey key) {
  if (const auto ascii = AsciiOf(key)) keyboard.Push(*ascii);
  else keyboard.PushExtended(ScanOf(key));
}

std::size_t Type(Keyboard& keyboard, std::string_view text) {
  std::size_t queued = 0;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded d = utf8::Decode(text, at);
    at += d.length;
    if (d.status != utf8::Decoded::kChar) continue;
    const char32_t u = d.code;
    int code = -1;
    if (u >= 0x20 && u < 0x7F) code = static_cast<int>(u);
    else if (u >= 0x80) code = cp437::fromUnicode(u);
    if (code < 0x20 || code == 0x7F) continue;
    keyboard.Push(static_cast<std::uint8_t>(code));
    ++queued;
  }
  return queued;
}

}  // namespace machine
