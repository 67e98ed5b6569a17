#pragma once
// What the page hands the program as keys. The page's script turns each
// keydown and each paste into one event string:
//   "key NAME" or "key shift+NAME"  a key that is no character, NAME being the
//                                   DOM's KeyboardEvent.key (ArrowUp, Enter,
//                                   Backspace, Tab, F1, ...)
//   "key alt+C"                     Alt with the letter or digit C (a 0 and
//                                   the key's scan code, as the BIOS gives it)
//   "text TEXT"                     typed or pasted text, UTF-8
// and the host queues the BIOS codes they stand for on the keyboard: keys as
// the PC keyboard gives them, characters in code page 437, and in pasted text
// each line break as one Enter and a tab as Tab, as a terminal types a paste.
// Anything else (keys the PC has not, characters the code page has not) is
// dropped.
#include <cstddef>
#include <string_view>

#include <string>

#include "machine/keyboard.h"
#include "machine/machine.h"

namespace web {

// Queues the codes of one event; returns how many were queued.
std::size_t QueueInput(machine::Keyboard& keyboard, std::string_view event);

// The 80x25 characters the card shows, code page 437 to Unicode, for those
// who read the page as text: 25 lines (UTF-8, ended by LF but the last),
// each without the spaces at its end; code 0 and 255 are spaces too.
std::string ScreenText(const machine::Machine& pc);

}  // namespace web
