// ANSI-BBS output: the cells' code page 437 bytes with SGR sequences for the
// colours, as ANSI.SYS and BBS terminals know them: 0 reset, 1 bright
// foreground, 30-37 foreground, 40-47 background. Nothing turns bright off
// but a reset, so a colour change costs whichever of the two ways is shorter.
//
// Every cell goes out in its own attribute, a blank's foreground too: text a
// program writes takes the colours of the cells it lands on. Colours are
// always named: a reset is ANSI.SYS's light grey on black but a terminal's
// own default colours elsewhere (white on black, black on white in a light
// theme), so every reset is followed by its foreground and background, and
// every cell is written, blanks in white too, but the last: writing it would
// scroll the screen, so it must be the blank in 0Fh a reader gives a cell
// never written.
//
// Terminals wrap in two ways after the 80th character of a row: DOS moves the
// cursor to the next row at once, xterm and its kind hold it on column 80
// until the next character comes. A following character lands on the next
// row either way, but a CR LF would go down one row in xterm and two in DOS:
// with every row full, none is written.


#include "render/vga_colour.h"
#include "tools/assetc/art.h"
#include "tools/assetc/detail.h"

namespace assetc {

namespace {

// Text-mode colours 0-7 (blue is bit 0, red bit 2) as ANSI numbers (red bit 0).
int AnsiColour(int colour) { return render::AnsiOf(static_cast<std::uint8_t>(colour & 7)); }
constexpr int kUnwritten = 0x0F;  // what a reader gives a cell never written
constexpr int kUnknown = -1;      // the colours before the first SGR: the terminal's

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
  reset.push_back(30 + AnsiColour(tf));
  reset.push_back(40 + AnsiColour(tb));
  std::string best = Join(reset);
  if (from != kUnknown && !((ff & 8) && !(tf & 8))) {
    std::vector<int> keep;
    if ((tf & 8) && !(ff & 8)) keep.push_back(1);
    if ((ff & 7) != (tf & 7)) keep.push_back(30 + AnsiColour(tf));
    if (fb != tb) keep.push_back(40 + AnsiColour(tb));
    std::string s = Join(keep);
    if (s.size() <= best.size()) best = s;
  }
  return best;
}

}  // namespace

Bytes WriteAnsi(const Screen& screen) {
  auto unwritten = [&](int n) { return screen[2 * n] == 32 && screen[2 * n + 1] == kUnwritten; };
  for (int n = 0; n < 2000; ++n)
    if (screen[2 * n + 1] & 0x80)
      throw Error("col " + std::to_string(n % 80 + 1) + " row " + std::to_string(n / 80 + 1) +
                  ": attribute " + detail::Hex2(screen[2 * n + 1]) + " sets bit 7, which no screen may");
  // Writing the last cell would wrap the cursor below row 25 and scroll.
  if (!unwritten(1999))
    throw Error("col 80 row 25: the last cell must be a blank in attribute 0F; ANSI cannot write it "
                "without scrolling the screen");

  std::string out;
  int state = kUnknown;
  for (int n = 0; n < 1999; ++n) {
    out += Sgr(state, screen[2 * n + 1]);
    state = screen[2 * n + 1];
    out += static_cast<char>(screen[2 * n]);
  }
  // The terminal's own colours back for what comes after the picture.
  out += "\x1b[0m";
  return Bytes(out.begin(), out.end());
}

}  // namespace assetc
