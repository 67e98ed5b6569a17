/*
 * Checks how SDL key presses become the codes a program reads. A table runs each key and modifier
 * through translation and queueing into a keyboard, then compares the bytes that come out. Two
 * further tests look at the translated action itself, for what the queue cannot show: the
 * full-screen toggle, and whether text following a key press is to be dropped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "window/keys.h"

namespace {
using Codes = std::vector<std::uint8_t>;

// Each call has its own keyboard, so no code is left over from an earlier case. An empty result
// means the key queued nothing.
Codes CodesOf(SDL_Keycode sym, Uint16 mod) {
  SDL_Keysym key{};
  key.sym = sym;
  key.mod = mod;
  machine::Keyboard kb;
  window::Queue(window::Translate(key), kb);
  Codes out;
  while (!kb.Empty()) out.push_back(kb.Pop());
  return out;
}

// The codes getch gives for each key, from the BIOS's keyboard tables.
TEST(WindowKeys, SdlKeysGiveTheBiosCodes) {
  // A key with no character of its own gives two codes, 0 first: Up is {0, 72}. Ctrl with a letter
  // gives one, its place in the alphabet: Ctrl+Z is {26}.
  const struct {
    SDL_Keycode sym;
    Uint16 mod;
    Codes codes;
    const char* name;
  } cases[] = {
      {SDLK_RETURN, KMOD_NONE, {13}, "Enter"},
      {SDLK_KP_ENTER, KMOD_NUM, {13}, "keypad Enter"},
      {SDLK_BACKSPACE, KMOD_NONE, {8}, "Backspace"},
      {SDLK_TAB, KMOD_NONE, {9}, "Tab"},
      {SDLK_TAB, KMOD_LSHIFT, {0, 15}, "Shift+Tab"},
      {SDLK_ESCAPE, KMOD_NONE, {27}, "Escape"},
      {SDLK_UP, KMOD_NONE, {0, 72}, "Up"},
      {SDLK_DOWN, KMOD_NONE, {0, 80}, "Down"},
      {SDLK_LEFT, KMOD_NONE, {0, 75}, "Left"},
      {SDLK_RIGHT, KMOD_NONE, {0, 77}, "Right"},
      {SDLK_UP, KMOD_LCTRL, {0, 72}, "Ctrl+Up is Up"},
      {SDLK_HOME, KMOD_NONE, {0, 71}, "Home"},
      {SDLK_END, KMOD_NONE, {0, 79}, "End"},
      {SDLK_PAGEUP, KMOD_NONE, {0, 73}, "PgUp"},
      {SDLK_PAGEDOWN, KMOD_NONE, {0, 81}, "PgDn"},
      {SDLK_INSERT, KMOD_NONE, {0, 82}, "Ins"},
      {SDLK_DELETE, KMOD_NONE, {0, 83}, "Del"},
      {SDLK_F1, KMOD_NONE, {0, 59}, "F1"},
      {SDLK_F5, KMOD_NONE, {0, 63}, "F5"},
      {SDLK_F10, KMOD_NONE, {0, 68}, "F10"},
      {SDLK_F11, KMOD_NONE, {0, 133}, "F11"},
      {SDLK_F12, KMOD_NONE, {0, 134}, "F12"},
      {SDLK_KP_8, KMOD_NONE, {0, 72}, "keypad 8, Num Lock off: Up"},
      {SDLK_KP_3, KMOD_NONE, {0, 81}, "keypad 3, Num Lock off: PgDn"},
      {SDLK_KP_PERIOD, KMOD_NONE, {0, 83}, "keypad point, Num Lock off: Del"},
      {SDLK_KP_8, KMOD_NUM, {}, "keypad 8, Num Lock on: its digit comes as text"},
      {SDLK_a, KMOD_LCTRL, {1}, "Ctrl+A"},
      {SDLK_z, KMOD_RCTRL, {26}, "Ctrl+Z"},
      {SDLK_a, KMOD_NONE, {}, "a letter comes as text"},
      {SDLK_SPACE, KMOD_NONE, {}, "the space comes as text"},
      {SDLK_RETURN, KMOD_LALT, {}, "Alt+Enter is the window's"},
      {SDLK_x, KMOD_LALT, {0, 0x2D}, "Alt+X: 0 and its scan code"},
      {SDLK_a, KMOD_LALT | KMOD_LSHIFT, {0, 0x1E}, "Alt+Shift+A is Alt+A"},
      {SDLK_1, KMOD_LALT, {0, 0x78}, "Alt+1"},
      {SDLK_MINUS, KMOD_LALT, {}, "Alt+minus: nothing"},
      {SDLK_q, KMOD_RALT, {}, "right Alt (AltGr) with Q: its character comes as text"},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}, "Shift alone"},
  };
  for (const auto& c : cases) EXPECT_EQ(CodesOf(c.sym, c.mod), c.codes) << c.name;
}

// The action's kind is compared because an empty queue would look the same for a key that does
// nothing. Right Alt counts here, although with Q it leaves the key to text input.
TEST(WindowKeys, AltEnterTogglesFullScreen) {
  for (const SDL_Keycode sym : {SDLK_RETURN, SDLK_KP_ENTER}) {
    SDL_Keysym key{};
    key.sym = sym;
    key.mod = KMOD_RALT;
    EXPECT_EQ(window::Translate(key).kind, window::KeyAction::kToggleFullScreen) << sym;
  }
}

// SDL reports the letter of an Alt chord as text too; that text is no key.
TEST(WindowKeys, TextOfAnAltChordIsDropped) {
  SDL_Keysym key{};
  key.sym = SDLK_x;
  key.mod = KMOD_LALT;
  const window::KeyAction alt = window::Translate(key);
  EXPECT_TRUE(window::TextOfAltChord(alt, "x"));
  EXPECT_TRUE(window::TextOfAltChord(alt, "X"));
  // Only the chord's own letter, in either case, is dropped; another letter or a longer text is
  // real typing and must be kept.
  EXPECT_FALSE(window::TextOfAltChord(alt, "y"));
  EXPECT_FALSE(window::TextOfAltChord(alt, "xx"));
  // The same key without Alt queues no code, so dropping its text would lose the letter
  // altogether.
  key.mod = KMOD_NONE;
  EXPECT_FALSE(window::TextOfAltChord(window::Translate(key), "x"));
}

}  // namespace
