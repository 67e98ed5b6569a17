/*
 * Runs a program on the headless host and records the screen at its delays and key waits, then
 * answers which recorded state a given picture shows. Each snapshot holds raw cells, palette, DAC
 * and a font index, and its picture is drawn again whenever it is needed. Keep drops a snapshot
 * that looks like the one before and files the others by picture hash, which Find then uses to
 * avoid drawing every state.
 */
#include "tests/door/card_states.h"

#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "machine/machine.h"
#include "render/text_mode.h"

namespace doortest {

std::uint64_t HashOf(const Picture& p) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (std::uint8_t b : p) h = (h ^ b) * 1099511628211ull;
  return h;
}

CardStates::CardStates(void (*entry)(), const std::string& folder) {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  host.workingDirectory = folder;
  auto look = [&] {
    State s;
    s.cells.resize(4000);
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        // Rows and columns count from 1 here: row 2, column 3 is cell 82, its character at byte
        // 164 and its attribute at 165.
        const int n = (row - 1) * 80 + (column - 1);
        s.cells[2 * n] = pc.CharAt(column, row);
        s.cells[2 * n + 1] = pc.AttrAt(column, row);
      }
    s.palette.assign(pc.attribute().Palette().begin(), pc.attribute().Palette().end());
    s.dac.assign(pc.dac().Registers().begin(), pc.dac().Registers().end());
    // 256 glyphs of 32 lines, one byte a line.
    std::vector<std::uint8_t> font(8192);
    for (int code = 0; code < 256; ++code)
      for (int line = 0; line < 32; ++line) font[code * 32 + line] = pc.FontByte(code, line);
    // Compared with the latest font alone, so a return to an earlier font is stored again under a
    // new index. Consecutive states with the same font share an index, which Keep relies on.
    if (fonts_.empty() || fonts_.back() != font) fonts_.push_back(std::move(font));
    s.font = static_cast<int>(fonts_.size()) - 1;
    Keep(std::move(s));
  };
  host.onDelay = [&](unsigned) { look(); };
  host.onKeyWanted = [&] { look(); };  // no key: the run ends here
  try {
    dos::RunProgram(pc, host, entry);
    // Reached when the program returns by itself; a run ended by NoMoreKeys has its last state
    // from onKeyWanted.
    look();  // what the program leaves on the screen at its end
  } catch (const headless::NoMoreKeys&) {
  }
}

void CardStates::Keep(State s) {
  if (!states_.empty()) {
    const State& last = states_.back();
    // Comparing the raw data first spares drawing a picture when nothing has changed.
    if (last.cells == s.cells && last.palette == s.palette && last.dac == s.dac && last.font == s.font) return;
  }
  // Stored before it is known to be worth keeping, because PictureOf draws by index.
  states_.push_back(std::move(s));
  const int i = Count() - 1;
  const std::uint64_t hash = HashOf(PictureOf(i));
  // Different data can give the same dots, for example when a palette entry no cell uses has
  // changed. The test on i keeps the first state from being compared with the initial lastHash_.
  if (i > 0 && hash == lastHash_) {
    states_.pop_back();  // looks as the one before
    return;
  }
  lastHash_ = hash;
  // A picture may come back later: a run showing A, B, A files states 0 and 2 under one hash.
  byHash_.emplace(hash, i);
}

Picture CardStates::PictureOf(int i) const {
  const State& s = states_[static_cast<std::size_t>(i)];
  render::TextState t;
  t.cells = s.cells.data();
  t.font = fonts_[static_cast<std::size_t>(s.font)].data();
  t.attributePalette = s.palette.data();
  t.dac = s.dac.data();
  const std::vector<std::uint8_t> vga = render::RenderRgb(t);
  Picture p(640 * 400 * 3);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      // The rendered row has 9 dots a cell, of which the ninth is skipped: x = 10 is dot 2 of the
      // second cell, read from 10 / 8 * 9 + 2 = 11.
      const int from = (y * 720 + x / 8 * 9 + x % 8) * 3, to = (y * 640 + x) * 3;
      for (int k = 0; k < 3; ++k) p[static_cast<std::size_t>(to + k)] = vga[static_cast<std::size_t>(from + k)];
    }
  return p;
}

std::string CardStates::Text(int i) const {
  std::string text;
  const State& s = states_[static_cast<std::size_t>(i)];
  for (std::size_t n = 0; n < 2000; ++n) text += static_cast<char>(s.cells[2 * n]);
  for (std::size_t n = 0; n < 2000; ++n) text += static_cast<char>(s.cells[2 * n + 1]);
  return text;
}

int CardStates::Find(const Picture& p, int from) const {
  int best = -1;
  const auto [first, end] = byHash_.equal_range(HashOf(p));
  // Equal hashes come in no useful order, so the lowest index is tracked. The full picture
  // comparison comes last, as it draws the state, and it rules out hash collisions.
  for (auto it = first; it != end; ++it)
    if (it->second >= from && (best < 0 || it->second < best) && PictureOf(it->second) == p) best = it->second;
  return best;
}

}  // namespace doortest
