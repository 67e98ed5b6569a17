#pragma once
// The keys of the PC keyboard that are no plain character, as the BIOS hands
// them to getch: Enter, Backspace, Tab and Escape as their ASCII control
// codes (13, 8, 9, 27); every other one as two codes, a 0 and then its scan
// code. A host maps its own key events to a PcKey and queues the codes; typed
// characters go to the queue as their code page 437 codes.
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/keyboard.h"

namespace machine {

enum class PcKey : std::uint8_t {
  Enter, Backspace, Tab, ShiftTab, Escape,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// Scan codes behind the 0 of an extended key (keyboard set 1, as the BIOS
// reports them; F11 and F12 came with the enhanced keyboard and have codes of
// their own beyond 84h).
enum Scan : std::uint8_t {
  kScanShiftTab = 15,
  kScanF1 = 59,  // F1-F10: 59-68
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanF11 = 133,
  kScanF12 = 134,
};

// The key's ASCII code when it has one (Enter, Backspace, Tab, Escape).
std::optional<std::uint8_t> AsciiOf(PcKey key);
// The scan code that follows the 0 for every other key; 0 for those four.
std::uint8_t ScanOf(PcKey key);

// Queues the key's one or two codes, as the BIOS stores a key press.
void Press(Keyboard& keyboard, PcKey key);

// Queues typed text (UTF-8) as code page 437 codes: printable ASCII as it is,
// anything else through the code page's table. A character the code page has
// no glyph for, a control character, a picture glyph of codes 1-31 (typing one
// must not reach the program as a control key) and bytes that are no UTF-8
// are dropped. Returns the number of codes queued.
std::size_t Type(Keyboard& keyboard, std::string_view utf8Text);

}  // namespace machine
