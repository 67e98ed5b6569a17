// ANSI-BBS output: the cells' code page 437 bytes with SGR sequences for the
// colours, as ANSI.SYS and BBS terminals know them: 0 reset to light grey on
// black, 1 bright foreground, 30-37 foreground, 40-47 background. Nothing
// turns bright off but a reset, so a colour change costs whichever of the two
// ways is shorter. A blank shows only its background, so its foreground is
// free; the colours of every blank are chosen, over the whole screen, so that
// the file is as short as it can be.

#include <array>
#include <climits>

#include "tools/assetc/art.h"

namespace assetc {

namespace {

// Text-mode colours 0-7 (blue is bit 0, red bit 2) as ANSI numbers (red bit 0).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kDefault = 0x07;  // what ESC[0m sets

std::string Join(const std::vector<int>& params) {
  std::string s = "\x1b[";
  for (std::size_t k = 0; k < params.size(); ++k) s += (k ? ";" : "") + std::to_string(params[k]);
  return s + "m";
}

std::string Sgr(int from, int to) {
  if (from == to) return "";
  const int ff = from & 15, fb = from >> 4, tf = to & 15, tb = to >> 4;
  std::vector<int> reset = {0};
  if (tf & 8) reset.push_back(1);
  if ((tf & 7) != 7) reset.push_back(30 + kAnsiColour[tf & 7]);
  if (tb != 0) reset.push_back(40 + kAnsiColour[tb]);
  std::string best = Join(reset);
  if (!((ff & 8) && !(tf & 8))) {
    std::vector<int> keep;
    if ((tf & 8) && !(ff & 8)) keep.push_back(1);
    if ((ff & 7) != (tf & 7)) keep.push_back(30 + kAnsiColour[tf & 7]);
    if (fb != tb) keep.push_back(40 + kAnsiColour[tb]);
    std::string s = Join(keep);
    if (s.size() <= best.size()) best = s;
  }
  return best;
}

bool Blank(std::uint8_t ch) { return ch == 32; }

}  // namespace

Bytes WriteAnsi(const Screen& screen) {
  // The cells written: each row up to its last cell that is not a blank on
  // black, since a viewer's screen starts blank on black.
  std::array<int, 25> last{};
  std::vector<int> cells;
  for (int r = 0; r < 25; ++r) {
    last[r] = -1;
    for (int c = 0; c < 80; ++c) {
      int n = r * 80 + c;
      if (!(Blank(screen[2 * n]) && (screen[2 * n + 1] & 0x70) == 0)) last[r] = c;
    }
    for (int c = 0; c <= last[r]; ++c) cells.push_back(r * 80 + c);
  }

  static const auto cost = [] {
    std::array<std::array<int, 128>, 128> t{};
    for (int a = 0; a < 128; ++a)
      for (int b = 0; b < 128; ++b) t[a][b] = static_cast<int>(Sgr(a, b).size());
    return t;
  }();
  auto allowed = [&](int n, int a) {
    const std::uint8_t attr = screen[2 * n + 1] & 0x7F;
    return Blank(screen[2 * n]) ? (a >> 4) == (attr >> 4) : a == attr;
  };

  // Shortest path through the attribute each written cell is drawn in,
  // ending with a reset when the last one is not the default; ties go to the
  // lowest attribute so that equal screens give equal files.
  const std::size_t m = cells.size();
  std::vector<std::array<int, 128>> from(m);
  std::array<int, 128> best;
  best.fill(INT_MAX);
  best[kDefault] = 0;
  for (std::size_t i = 0; i < m; ++i) {
    std::array<int, 128> next;
    next.fill(INT_MAX);
    for (int a = 0; a < 128; ++a) {
      if (!allowed(cells[i], a)) continue;
      for (int p = 0; p < 128; ++p) {
        if (best[p] == INT_MAX) continue;
        int v = best[p] + cost[p][a];
        if (v < next[a]) {
          next[a] = v;
          from[i][a] = p;
        }
      }
    }
    best = next;
  }
  int end = kDefault, endCost = INT_MAX;
  for (int a = 0; a < 128; ++a)
    if (best[a] != INT_MAX && best[a] + cost[a][kDefault] < endCost) {
      endCost = best[a] + cost[a][kDefault];
      end = a;
    }
  std::vector<int> drawn(m);
  for (std::size_t i = m; i-- > 0;) {
    drawn[i] = end;
    end = from[i][end];
  }

  std::string out = "\x1b[0m";
  int state = kDefault;
  std::size_t i = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c <= last[r]; ++c, ++i) {
      out += Sgr(state, drawn[i]);
      state = drawn[i];
      out += static_cast<char>(screen[2 * (r * 80 + c)]);
    }
    // A full row wraps by itself; CR LF after it would skip a row.
    if (r < 24 && last[r] < 79) out += "\r\n";
  }
  out += Sgr(state, kDefault);
  return Bytes(out.begin(), out.end());
}

}  // namespace assetc
