#pragma once
// SDL's key presses as the PC's keyboard gives them. Keys that type text
// (letters, digits, punctuation, the space) come through SDL's text input and
// go to the keyboard as code page 437; here are the others: Enter, Backspace,
// Tab, Escape, the cursor and editing keys, the keypad's with Num Lock off,
// F1-F12, and Ctrl with a letter (the ASCII control codes 1-26, as the BIOS
// gives them). Alt+Enter belongs to the window (full screen) and never
// reaches the program; any other Alt combination has no code for it.
#include <SDL_keyboard.h>

#include <cstdint>

#include "machine/pc_keys.h"

namespace window {

struct KeyAction {
  enum Kind { kNone, kPcKey, kControlCode, kToggleFullScreen };
  Kind kind = kNone;
  machine::PcKey key{};
  std::uint8_t code = 0;
};

KeyAction Translate(const SDL_Keysym& key);

// Queues what the key gives on the machine's keyboard; false when it gives
// the program nothing.
bool Queue(const KeyAction& action, machine::Keyboard& keyboard);

}  // namespace window
