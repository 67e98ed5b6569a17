/*
 * Turns an SDL key press into a KeyAction, and that into codes on the machine's keyboard.
 * Translate tries Alt first, then Ctrl with a letter, then the named keys and last the keypad; a
 * press that matches none stays kNone. Queue takes the action on to the keyboard, while
 * TextOfAltChord compares a later text event with it.
 */
#include "window/keys.h"

#include <optional>

namespace window {
namespace {

using machine::PcKey;

// Shift changes the result for Tab alone. The keypad's Enter is here and not in KeypadOf, so it
// works whatever Num Lock says.
std::optional<PcKey> PcKeyOf(SDL_Keycode sym, bool shift) {
  switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_RETURN2: return PcKey::Enter;
    case SDLK_BACKSPACE: return PcKey::Backspace;
    case SDLK_TAB: return shift ? PcKey::ShiftTab : PcKey::Tab;
    case SDLK_ESCAPE: return PcKey::Escape;
    case SDLK_UP: return PcKey::Up;
    case SDLK_DOWN: return PcKey::Down;
    case SDLK_LEFT: return PcKey::Left;
    case SDLK_RIGHT: return PcKey::Right;
    case SDLK_HOME: return PcKey::Home;
    case SDLK_END: return PcKey::End;
    case SDLK_PAGEUP: return PcKey::PageUp;
    case SDLK_PAGEDOWN: return PcKey::PageDown;
    case SDLK_INSERT: return PcKey::Insert;
    case SDLK_DELETE: return PcKey::Delete;
    case SDLK_F1: return PcKey::F1;
    case SDLK_F2: return PcKey::F2;
    case SDLK_F3: return PcKey::F3;
    case SDLK_F4: return PcKey::F4;
    case SDLK_F5: return PcKey::F5;
    case SDLK_F6: return PcKey::F6;
    case SDLK_F7: return PcKey::F7;
    case SDLK_F8: return PcKey::F8;
    case SDLK_F9: return PcKey::F9;
    case SDLK_F10: return PcKey::F10;
    case SDLK_F11: return PcKey::F11;
    case SDLK_F12: return PcKey::F12;
    default: return std::nullopt;
  }
}

// The keypad with Num Lock off is the cursor block; with it on, its digits
// come as text.
std::optional<PcKey> KeypadOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_7: return PcKey::Home;
    case SDLK_KP_8: return PcKey::Up;
    case SDLK_KP_9: return PcKey::PageUp;
    case SDLK_KP_4: return PcKey::Left;
    case SDLK_KP_6: return PcKey::Right;
    case SDLK_KP_1: return PcKey::End;
    case SDLK_KP_2: return PcKey::Down;
    case SDLK_KP_3: return PcKey::PageDown;
    case SDLK_KP_0: return PcKey::Insert;
    case SDLK_KP_PERIOD: return PcKey::Delete;
    default: return std::nullopt;
  }
}

}  // namespace

KeyAction Translate(const SDL_Keysym& key) {
  const bool alt = key.mod & KMOD_ALT;
  const bool ctrl = key.mod & KMOD_CTRL;
  const bool shift = key.mod & KMOD_SHIFT;
  KeyAction a;
  if (alt) {
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) {
      a.kind = KeyAction::kToggleFullScreen;
    } else if ((key.mod & KMOD_LALT) && !ctrl && key.sym < 0x80) {
      // A scan code of 0 means the key has none, and the action stays kNone.
      if (const std::uint8_t scan = machine::AltScanOf(static_cast<char32_t>(key.sym))) {
        a.kind = KeyAction::kAltCode;
        a.code = scan;
        a.letter = static_cast<char>(key.sym);
      }
    }
    // Every Alt press ends here, so Alt with F4 or an arrow never falls through to the plain key's
    // code.
    return a;  // AltGr's characters, the right Alt's on many layouts, come as text
  }
  if (ctrl && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    a.kind = KeyAction::kControlCode;
    // Ctrl+C gives 'c' - 'a' + 1 = 3.
    a.code = static_cast<std::uint8_t>(key.sym - SDLK_a + 1);
    return a;
  }
  std::optional<PcKey> pc = PcKeyOf(key.sym, shift);
  if (!pc && !(key.mod & KMOD_NUM)) pc = KeypadOf(key.sym);
  if (pc) {
    a.kind = KeyAction::kPcKey;
    a.key = *pc;
  }
  return a;
}

// Only text of exactly one byte can match. Capitals are lowered first because action.letter holds
// the unshifted key: Alt+Shift+A may bring "A", which matches 'a'.
bool TextOfAltChord(const KeyAction& action, const char* text) {
  if (action.kind != KeyAction::kAltCode || !text[0] || text[1]) return false;
  char c = text[0];
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c == action.letter;
}

// False for kNone and also for kToggleFullScreen, which puts nothing on the keyboard and is left
// to the caller.
bool Queue(const KeyAction& action, machine::Keyboard& keyboard) {
  switch (action.kind) {
    case KeyAction::kPcKey: machine::Press(keyboard, action.key); return true;
    case KeyAction::kControlCode: keyboard.Push(action.code); return true;
    case KeyAction::kAltCode: keyboard.PushExtended(action.code); return true;
    default: return false;
  }
}

}  // namespace window
