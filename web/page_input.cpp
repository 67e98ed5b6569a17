/*
 * Translates between the page's text and the PC's codes in both directions. QueueInput picks the
 * key or the text path by the event's prefix, and both paths return how many codes they put on the
 * keyboard. ScreenText goes the other way, reading the card's characters into UTF-8 lines.
 */
#include "web/page_input.h"

#include <optional>
#include <string>
#include <utility>

#include "machine/pc_keys.h"
#include "render/cp437.h"
#include "render/utf8.h"

namespace web {
namespace {

using machine::PcKey;

// Shift matters for Tab alone; shift+ArrowUp gives the same key as ArrowUp.
std::optional<PcKey> KeyNamed(std::string_view name, bool shift) {
  static const std::pair<std::string_view, PcKey> keys[] = {
      {"Enter", PcKey::Enter},       {"Backspace", PcKey::Backspace}, {"Escape", PcKey::Escape},
      {"ArrowUp", PcKey::Up},        {"ArrowDown", PcKey::Down},      {"ArrowLeft", PcKey::Left},
      {"ArrowRight", PcKey::Right},  {"Home", PcKey::Home},           {"End", PcKey::End},
      {"PageUp", PcKey::PageUp},     {"PageDown", PcKey::PageDown},   {"Insert", PcKey::Insert},
      {"Delete", PcKey::Delete},     {"F1", PcKey::F1},               {"F2", PcKey::F2},
      {"F3", PcKey::F3},             {"F4", PcKey::F4},               {"F5", PcKey::F5},
      {"F6", PcKey::F6},             {"F7", PcKey::F7},               {"F8", PcKey::F8},
      {"F9", PcKey::F9},             {"F10", PcKey::F10},             {"F11", PcKey::F11},
      {"F12", PcKey::F12},
  };
  if (name == "Tab") return shift ? PcKey::ShiftTab : PcKey::Tab;
  for (const auto& [n, key] : keys)
    if (n == name) return key;
  return std::nullopt;
}

std::size_t QueueKey(machine::Keyboard& keyboard, std::string_view name) {
  if (name.starts_with("alt+")) {
    name.remove_prefix(4);
    // Alt takes exactly one character, so "alt+" and "alt+xy" get scan code 0 and queue nothing.
    // The cast keeps bytes above 127 from turning negative.
    const std::uint8_t scan = name.size() == 1 ? machine::AltScanOf(static_cast<unsigned char>(name[0])) : 0;
    if (!scan) return 0;
    keyboard.PushExtended(scan);
    return 2;
  }
  const bool shift = name.starts_with("shift+");
  if (shift) name.remove_prefix(6);
  const std::optional<PcKey> key = KeyNamed(name, shift);
  if (!key) return 0;
  // One key may queue one code or two (Enter is 13, ArrowUp is 0 and 72), so the count is taken
  // from the keyboard's growth.
  const std::size_t before = keyboard.Size();
  machine::Press(keyboard, *key);
  return keyboard.Size() - before;
}

// Text between line breaks and tabs goes through the code page; the breaks
// themselves are keys: CR LF, CR and LF each one Enter.
std::size_t QueueText(machine::Keyboard& keyboard, std::string_view text) {
  const std::size_t before = keyboard.Size();
  while (!text.empty()) {
    const std::size_t stop = text.find_first_of("\r\n\t");
    machine::Type(keyboard, text.substr(0, stop));
    if (stop == std::string_view::npos) break;
    const char c = text[stop];
    machine::Press(keyboard, c == '\t' ? PcKey::Tab : PcKey::Enter);
    std::size_t next = stop + 1;
    // The LF of a CR LF pair is skipped here, or the pair would give two Enters. In "ab\r\ncd"
    // stop is 2 and next goes from 3 to 4, so "cd" is left.
    if (c == '\r' && next < text.size() && text[next] == '\n') ++next;
    text.remove_prefix(next);
  }
  return keyboard.Size() - before;
}

}  // namespace

std::string ScreenText(const machine::Machine& pc) {
  std::string text;
  for (int row = 1; row <= machine::Machine::kRows; ++row) {
    std::string line;
    std::size_t kept = 0;  // the line's length up to its last character that is no space
    for (int column = 1; column <= machine::Machine::kColumns; ++column) {
      const std::uint8_t code = pc.CharAt(column, row);
      const char32_t u = cp437::Shown(code);
      utf8::Append(line, u);
      // The length is in UTF-8 bytes and is taken after a whole character is appended, so the
      // resize below cannot split one. A blank row leaves it 0 and becomes an empty line.
      if (u != U' ') kept = line.size();
    }
    line.resize(kept);
    text += line;
    if (row < machine::Machine::kRows) text += '\n';
  }
  return text;
}

std::size_t QueueInput(machine::Keyboard& keyboard, std::string_view event) {
  // The space belongs to the prefix: "keyArrowUp" matches neither and queues nothing.
  if (event.starts_with("key ")) return QueueKey(keyboard, event.substr(4));
  if (event.starts_with("text ")) return QueueText(keyboard, event.substr(5));
  return 0;
}

}  // namespace web
