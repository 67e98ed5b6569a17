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

// The scan code the BIOS gives, behind a 0, for Alt held with a letter
// (either case) or a digit of the main block; 0 for any other character.
std::uint8_t AltScanOf(char32_t c);

// Queues the key's one or two codes, as the BIOS stores a key press.
void Press(Keyboard& keyboard, PcKey key);

// The code a typed character gives, or -1: printable ASCII as it is, anything
// else through the code page's table, the picture glyphs of codes 1-31 too
// (a German keyboard gives 15h for Shift+3, the section sign). Control
// characters give none, nor do the glyphs of the codes that are keys of
// their own or that the BIOS teletype acts on when echoed (7 bell, 8
// Backspace, 9 Tab, 10 line feed, 13 Enter, 27 Escape): a typed music note
// must not end a field.
int TypedCode(char32_t u);

// Queues typed text (UTF-8) as the codes of TypedCode; characters without one
// and bytes that are no UTF-8 are dropped. Returns the number of codes queued.
std::size_t Type(Keyboard& keyboard, std::string_view utf8Text);

}  // namespace machine
