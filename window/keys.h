#pragma once
// SDL's key presses as the PC's keyboard gives them. Keys that type text
// (letters, digits, punctuation, the space) come through SDL's text input and
// go to the keyboard as code page 437; here are the others: Enter, Backspace,
// Tab, Escape, the cursor and editing keys, the keypad's with Num Lock off,
// F1-F12, Ctrl with a letter (the ASCII control codes 1-26, as the BIOS
// gives them) and the left Alt with a letter or a digit (a 0 and the key's
// scan code; the text SDL reports for the same press is no key then).
// Alt+Enter belongs to the window (full screen) and never reaches the
// program; any other Alt combination has no code for it. The right Alt is
// AltGr on many layouts and types characters.
#include <SDL_keyboard.h>

#include <cstdint>

#include "machine/pc_keys.h"

namespace window {

struct KeyAction {
  enum Kind { kNone, kPcKey, kControlCode, kAltCode, kToggleFullScreen };
  Kind kind = kNone;
  machine::PcKey key{};
  std::uint8_t code = 0;  // the control code, or the scan code behind Alt's 0
  char letter = 0;        // with kAltCode: the key's own character, lower case
};

KeyAction Translate(const SDL_Keysym& key);

// SDL's text input that the Alt press `action` has made too (SDL reports the
// letter of an Alt chord as text as well), to be dropped.
bool TextOfAltChord(const KeyAction& action, const char* text);

// Queues what the key gives on the machine's keyboard; false when it gives
// the program nothing.
bool Queue(const KeyAction& action, machine::Keyboard& keyboard);

}  // namespace window
