// Arbitrary machine states, each frame of them encoded and read back through
// libvterm, a terminal emulator no one here wrote, set up as the encoder was
// told the terminal is: 24-bit, 256 or 16 colours; UTF-8 or Latin-1 (a
// codeset reached through iconv); with or without the terminal's repeat and
// erase; from a clear screen, or started below a shell's lines that stay
// until the program writes over them. The input begins with that choice,
// then a list of operations on a fresh machine: text cells and runs of them,
// DAC and attribute-palette registers, whole-palette fade steps, the BIOS's
// cursor, teletype and scroll services with any register values, the cursor
// shown or hidden, a frame, and a picture lost (the terminal left in any
// colours and any place, the encoder told so).
//
// After every frame the terminal must show what the CRT shows. A cell the
// program has written: its glyph from code page 437 (codes 0 and 255 blank),
// in Latin-1 the same character or an ASCII stand-in; its colours through the
// attribute palette and the DAC, set explicitly, never the terminal's own;
// in 24-bit exactly, in 256 colours an entry of the cube or grey ramp near
// it, in 16 colours a palette entry, the text mode's own number wherever the
// colour is exactly one of its 16 (a background one of the first 8 unless
// the cell is a blank that reverse video fills). A cell not yet written
// after a start below the shell's lines: the shell's line moved up by the
// screen's scrolls, blank once that line is gone or the picture was lost.
// The cursor is at its place when the CRT shows one there, hidden
// otherwise. The frame holds no control byte but Escape, CR and LF, and no
// C1 byte in Latin-1, so nothing in it rings, tabs or backs up.
//
// Beside it a second encoder is fed as the terminal host feeds one: the
// screen brought up to date by reading again only the rows written since the
// last look, and told which rows changed since its last frame. Its screen
// must be the snapshot's, and its bytes the same as the first encoder's.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "machine/machine.h"
#include "render/cp437.h"
#include "terminal/charset_output.h"
#include "terminal/frame_encoder.h"
#include "tests/pty/pty_harness.h"

namespace {

constexpr int kColumns = machine::Machine::kColumns;
constexpr int kRows = machine::Machine::kRows;

// A failed check says where, and for a cell which one, before it stops.
int checkColumn = -1, checkRow = -1;
[[noreturn]] void Fail(int line) {
  std::fprintf(stderr, "check at line %d failed (cell column %d, row %d, from 0)\n", line, checkColumn, checkRow);
  __builtin_trap();
}
#define CHECK(ok) \
  do {              \
    if (!(ok)) Fail(__LINE__); \
  } while (0)

struct Setup {
  terminal::ColourDepth depth = terminal::ColourDepth::kTrueColour;
  bool latin1 = false;
  bool startBelowShell = false;
  int startColumn = 0, startRow = 0;
};

// The text mode's 16 power-on colours, VGA order, and each one's SGR number
// (ANSI order: red 1, blue 4).
constexpr pty::Rgb kTextColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The xterm palette's entries 16-255: a 6x6x6 cube, then 24 greys.
pty::Rgb Entry256(int i) {
  if (i >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (i - 232));
    return {v, v, v};
  }
  static constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  i -= 16;
  return {kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]};
}

// A text colour as the CRT shows it: attribute palette, then DAC, six bits
// widened to eight as the DAC's converter does (top bits repeated below).
pty::Rgb Shown(const machine::Machine& pc, int colour) {
  const int dac = pc.attribute().Palette()[colour & 15];  // colour select at zero: the register alone
  auto widen = [](int six) { return static_cast<std::uint8_t>(((six & 63) << 2) | ((six & 63) >> 4)); };
  const auto& regs = pc.dac().Registers();
  return {widen(regs[dac * 3]), widen(regs[dac * 3 + 1]), widen(regs[dac * 3 + 2])};
}

// Whether the terminal's colour stands for `want` at the depth it was told.
// A 16-colour terminal has backgrounds among the first 8 only, unless reverse
// video makes a foreground the fill (`anyOf16`).
bool Stands(const Setup& setup, const pty::Cell& got, bool background, pty::Rgb want, bool anyOf16) {
  const int index = background ? got.bgIndex : got.fgIndex;
  const pty::Rgb rgb = background ? got.bg : got.fg;
  switch (setup.depth) {
    case terminal::ColourDepth::k256: {
      if (index < 16) return false;
      const pty::Rgb e = Entry256(index);
      // No channel further off than the cube's widest gap allows.
      return std::abs(e.r - want.r) <= 80 && std::abs(e.g - want.g) <= 80 && std::abs(e.b - want.b) <= 80;
    }
    case terminal::ColourDepth::k16:
      if (index < 0 || index > 15) return false;
      for (int c = 0; c < 16; ++c) {
        if (!(kTextColours[c] == want)) continue;
        return (c < 8 || anyOf16) ? index == kAnsi[c] : index < 8;
      }
      return true;
    default:
      return index < 0 && rgb == want;
  }
}

char32_t ExpectedGlyph(std::uint8_t code) { return (code == 0 || code == 255) ? U' ' : cp437::toUnicode[code]; }

bool GlyphShows(const Setup& setup, char32_t want, char32_t got) {
  if (!setup.latin1) return got == want;
  if (want < 0x7F || (want >= 0xA0 && want <= 0xFF)) return got == want;
  return got >= 0x20 && got < 0x7F;  // a stand-in
}

class Expectation {
 public:
  Expectation(const Setup& setup, const pty::VirtualTerminal& shell) : setup_(setup) {
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) shell_[row * kColumns + column] = shell.At(column, row).glyph;
  }
  // The terminal was cleared and every cell drawn: the shell's lines are gone.
  void PictureLost(const machine::Machine& pc) {
    shell_.fill(U' ');
    scrollsAtLoss_ = pc.Changes().Scrolls();
  }

  void Check(const machine::Machine& pc, const pty::VirtualTerminal& vt) const {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const pty::Cell got = vt.At(column, row);
        const int cell = row * kColumns + column;
        checkColumn = column;
        checkRow = row;
        if (setup_.startBelowShell && !pc.Changes().Written(cell)) {
          const std::uint32_t scrolled = pc.Changes().Scrolls() - scrollsAtLoss_;
          const std::uint32_t from = static_cast<std::uint32_t>(row) + scrolled;
          const char32_t shell = from < kRows ? shell_[from * kColumns + column] : U' ';
          CHECK(got.glyph == shell);
          continue;
        }
        CheckWritten(pc, got, column, row);
      }
    }
    checkColumn = checkRow = -1;
    const bool onScreen =
        pc.CursorColumn() >= 0 && pc.CursorColumn() < kColumns && pc.CursorRow() >= 0 && pc.CursorRow() < kRows;
    if (pc.CursorVisible() && onScreen) {
      CHECK(vt.CursorVisible());
      CHECK(vt.CursorColumn() == pc.CursorColumn() && vt.CursorRow() == pc.CursorRow());
    } else {
      CHECK(!vt.CursorVisible());
    }
  }

 private:
  void CheckWritten(const machine::Machine& pc, const pty::Cell& got, int column, int row) const {
    const std::uint8_t code = pc.CharAt(column + 1, row + 1);
    const std::uint8_t attr = pc.AttrAt(column + 1, row + 1);
    const char32_t glyph = ExpectedGlyph(code);
    const pty::Rgb fg = Shown(pc, attr & 15), bg = Shown(pc, (attr >> 4) & 7);
    const bool blockSent = got.glyph == U'\u2588';
    const bool blankSent = got.glyph == U' ';
    if (glyph == U'\u2588' || glyph == U' ') {
      // One colour all over: the block's foreground, the blank's background.
      const bool block = glyph == U'\u2588';
      const pty::Rgb fill = block ? fg : bg;
      CHECK(blockSent || blankSent);
      if (blockSent) CHECK(!got.defaultFg && Stands(setup_, got, false, fill, true));
      else CHECK(!got.defaultBg && Stands(setup_, got, true, fill, block));
      return;
    }
    CHECK(GlyphShows(setup_, glyph, got.glyph));
    // Both colours sent, none left to the terminal's own.
    CHECK(!got.defaultFg && Stands(setup_, got, false, fg, true));
    CHECK(!got.defaultBg && Stands(setup_, got, true, bg, false));
  }

  Setup setup_;
  std::array<char32_t, kColumns * kRows> shell_{};
  std::uint32_t scrollsAtLoss_ = 0;
};

// A frame's controls are Escape's sequences and the moves CR, LF and
// backspace (a step back along a row where it is shorter than CUB).
void ExpectPlainBytes(const Setup& setup, const std::string& frame) {
  for (char ch : frame) {
    const unsigned char c = static_cast<unsigned char>(ch);
    CHECK(c >= 0x20 || c == 0x1B || c == '\r' || c == '\n' || c == '\b');
    CHECK(c != 0x7F);
    if (setup.latin1) CHECK(c < 0x80 || c >= 0xA0);
  }
}

// Lines a shell left, in the terminal's own colours, and its cursor where the
// program starts.
void ShellLines(FuzzedDataProvider& in, pty::VirtualTerminal& vt, const Setup& setup) {
  std::string lines;
  for (int row = 0; row < kRows; ++row) {
    const int length = in.ConsumeIntegralInRange(0, 40);
    lines += "\x1b[" + std::to_string(row + 1) + "H";
    for (int i = 0; i < length; ++i) lines += static_cast<char>('a' + (row + i) % 26);
  }
  lines += "\x1b[" + std::to_string(setup.startRow + 1) + ";" + std::to_string(setup.startColumn + 1) + "H";
  vt.Feed(lines);
}

void PutCell(machine::Machine& pc, int index, std::uint8_t ch, std::uint8_t attr) {
  const std::uint32_t at = machine::Machine::kTextBase + static_cast<std::uint32_t>(index % (kColumns * kRows)) * 2;
  pc.MemWrite(at, ch);
  pc.MemWrite(at + 1, attr);
}

// A terminal whose picture is not known: some text in some colours anywhere,
// the cursor left somewhere, shown.
void Scribble(FuzzedDataProvider& in, pty::VirtualTerminal& vt) {
  std::string junk;
  for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) {
    junk += "\x1b[" + std::to_string(in.ConsumeIntegralInRange(1, kRows)) + ";" +
            std::to_string(in.ConsumeIntegralInRange(1, kColumns)) + "H";
    junk += "\x1b[38;5;" + std::to_string(in.ConsumeIntegral<std::uint8_t>()) + ";48;2;" +
            std::to_string(in.ConsumeIntegral<std::uint8_t>()) + ";0;" +
            std::to_string(in.ConsumeIntegral<std::uint8_t>()) + "m";
    junk += std::string(in.ConsumeIntegralInRange(0, 100), static_cast<char>(in.ConsumeIntegralInRange('!', '~')));
  }
  junk += "\x1b[?25h";
  vt.Feed(junk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Setup setup;
  const int depth = in.ConsumeIntegralInRange(0, 2);
  setup.depth = depth == 0 ? terminal::ColourDepth::kTrueColour
                           : depth == 1 ? terminal::ColourDepth::k256 : terminal::ColourDepth::k16;
  setup.latin1 = in.ConsumeBool();
  terminal::TerminalOutput output;
  output.depth = setup.depth;
  if (setup.latin1) output.glyphs = terminal::GlyphOutput(terminal::Charset::kOther, "ISO-8859-1");
  output.repeat = in.ConsumeBool();
  output.erase = in.ConsumeBool();
  setup.startBelowShell = in.ConsumeBool();

  machine::Machine pc;
  terminal::FrameEncoder encoder(output);
  terminal::FrameEncoder hinted(output);
  terminal::CellsSeen seen;
  terminal::Screen looked;  // the hinted encoder's screen, as the host keeps it
  terminal::Rows rows = terminal::kEveryRow;
  pty::VirtualTerminal vt(kColumns, kRows, !setup.latin1);
  if (setup.startBelowShell) {
    setup.startColumn = in.ConsumeIntegralInRange(0, kColumns - 1);
    setup.startRow = in.ConsumeIntegralInRange(0, kRows - 1);
    ShellLines(in, vt, setup);
    encoder.StartOver(setup.startColumn, setup.startRow);
    hinted.StartOver(setup.startColumn, setup.startRow);
    machine::Registers r{};
    r.ax = 0x0200;
    r.dx = static_cast<std::uint16_t>((setup.startRow << 8) | setup.startColumn);
    pc.Int10(r);
  }
  Expectation expect(setup, vt);

  // A look between frames, as at a wait that sends none.
  auto look = [&] { seen.Update(looked, pc, rows); };
  auto frame = [&] {
    const terminal::Screen snapshot = terminal::ScreenOf(pc);
    const std::string bytes = encoder.Encode(snapshot);
    look();
    CHECK(looked == snapshot && looked.colours == snapshot.colours);
    CHECK(hinted.Encode(looked, std::exchange(rows, terminal::Rows{0})) == bytes);
    ExpectPlainBytes(setup, bytes);
    vt.Feed(bytes);
    expect.Check(pc, vt);
  };

  for (int ops = 0; ops < 200 && in.remaining_bytes() > 0; ++ops) {
    switch (in.ConsumeIntegralInRange(0, 10)) {
      case 0:
        PutCell(pc, in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint8_t>(),
                in.ConsumeIntegral<std::uint8_t>());
        break;
      case 1: {
        const int from = in.ConsumeIntegral<std::uint16_t>();
        const int count = in.ConsumeIntegral<std::uint8_t>() * 8;
        const auto ch = in.ConsumeIntegral<std::uint8_t>();
        const auto attr = in.ConsumeIntegral<std::uint8_t>();
        for (int i = 0; i < count; ++i) PutCell(pc, from + i, ch, attr);
        break;
      }
      case 2:
        pc.Out(0x3C8, in.ConsumeIntegral<std::uint8_t>());
        for (int i = in.ConsumeIntegralInRange(1, 12); i > 0; --i) pc.Out(0x3C9, in.ConsumeIntegral<std::uint8_t>());
        break;
      case 3:
        pc.SetPaletteRegister(in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
        break;
      case 4: {  // one step of a fade: every register scaled
        const int step = in.ConsumeIntegralInRange(0, 63);
        std::uint8_t regs[768];
        for (int i = 0; i < 768; ++i) regs[i] = static_cast<std::uint8_t>(pc.dac().Registers()[i] * step / 63);
        pc.Out(0x3C8, 0);
        for (std::uint8_t v : regs) pc.Out(0x3C9, v);
        break;
      }
      case 5: {
        machine::Registers r{};
        r.ax = 0x0200;
        r.dx = in.ConsumeIntegral<std::uint16_t>();
        pc.Int10(r);
        break;
      }
      case 6:
        pc.SetCursorVisible(in.ConsumeBool());
        break;
      case 7: {
        machine::Registers r{};
        r.ax = static_cast<std::uint16_t>(0x0E00 | in.ConsumeIntegral<std::uint8_t>());
        pc.Int10(r);
        break;
      }
      case 8: {
        machine::Registers r{};
        r.ax = static_cast<std::uint16_t>(0x0600 | in.ConsumeIntegral<std::uint8_t>());
        r.bx = static_cast<std::uint16_t>(in.ConsumeIntegral<std::uint8_t>() << 8);
        r.cx = in.ConsumeIntegral<std::uint16_t>();
        r.dx = in.ConsumeIntegral<std::uint16_t>();
        pc.Int10(r);
        break;
      }
      case 9:
        if (in.ConsumeBool()) look();
        else frame();
        break;
      case 10:
        encoder.Invalidate();
        hinted.Invalidate();
        expect.PictureLost(pc);
        // Below a shell's lines the host clears the terminal when the
        // picture is lost, and cells not yet written stay blank; otherwise
        // the terminal may show anything and every cell is drawn afresh.
        if (setup.startBelowShell) vt.Feed("\x1b[0m\x1b[H\x1b[2J");
        else Scribble(in, vt);
        break;
    }
  }
  frame();
  return 0;
}
