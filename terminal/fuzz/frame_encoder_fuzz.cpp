// Arbitrary machine states, each frame of them encoded and read back through
// libvterm, a terminal emulator no one here wrote. The input is a list of
// operations on a fresh machine: text cells and runs of them, DAC and
// attribute-palette registers, whole-palette fade steps, the BIOS's cursor,
// teletype and scroll services with any register values, the cursor shown or
// hidden, a frame, and a picture lost (the terminal left in any colours and
// any place, the encoder told so). After every frame the terminal must show
// what the CRT shows: each cell's glyph from code page 437 (codes 0 and 255
// blank) and the colours it shows through the attribute palette and the DAC,
// set explicitly, never the terminal's own; the cursor at its place when the
// CRT shows one there, hidden otherwise. The frame itself holds no control
// byte but Escape, CR and LF, so nothing in it rings, tabs or backs up.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "machine/machine.h"
#include "render/cp437.h"
#include "terminal/frame_encoder.h"
#include "tests/pty/pty_harness.h"

namespace {

constexpr int kColumns = machine::Machine::kColumns;
constexpr int kRows = machine::Machine::kRows;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// What a viewer sees of one cell: a glyph and the colours it shows. A blank
// shows only its background, a full block only its foreground, and the two
// look the same in one colour.
struct Look {
  char32_t glyph;
  pty::Rgb fg, bg;
  bool operator==(const Look&) const = default;
};

Look LookOf(char32_t glyph, pty::Rgb fg, pty::Rgb bg) {
  if (glyph == U'\u2588') return {U' ', {}, fg};
  if (glyph == U' ') return {U' ', {}, bg};
  return {glyph, fg, bg};
}

// A text colour as the CRT shows it: attribute palette, then DAC, six bits
// widened to eight as the DAC's converter does (top bits repeated below).
pty::Rgb Shown(const machine::Machine& pc, int colour) {
  const int dac = pc.attribute.Palette()[colour & 15];  // colour select at zero: the register alone
  auto widen = [](int six) { return static_cast<std::uint8_t>(((six & 63) << 2) | ((six & 63) >> 4)); };
  const auto& regs = pc.dac.Registers();
  return {widen(regs[dac * 3]), widen(regs[dac * 3 + 1]), widen(regs[dac * 3 + 2])};
}

void ExpectTerminalShows(const machine::Machine& pc, const pty::VirtualTerminal& vt) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const std::uint8_t code = pc.CharAt(column + 1, row + 1);
      const std::uint8_t attr = pc.AttrAt(column + 1, row + 1);
      const char32_t glyph = (code == 0 || code == 255) ? U' ' : cp437::toUnicode[code];
      const Look want = LookOf(glyph, Shown(pc, attr & 15), Shown(pc, (attr >> 4) & 7));
      const pty::Cell got = vt.At(column, row);
      Check(LookOf(got.glyph, got.fg, got.bg) == want);
      // Every colour that shows was sent, none left to the terminal's own.
      if (got.glyph == U'\u2588') {
        Check(!got.defaultFg);
      } else {
        Check(!got.defaultBg);
        if (got.glyph != U' ') Check(!got.defaultFg);
      }
    }
  }
  const bool onScreen = pc.cursorColumn >= 0 && pc.cursorColumn < kColumns && pc.cursorRow >= 0 && pc.cursorRow < kRows;
  if (pc.cursorVisible && onScreen) {
    Check(vt.CursorVisible());
    Check(vt.CursorColumn() == pc.cursorColumn && vt.CursorRow() == pc.cursorRow);
  } else {
    Check(!vt.CursorVisible());
  }
}

void ExpectPlainBytes(const std::string& frame) {
  for (char ch : frame) {
    const unsigned char c = static_cast<unsigned char>(ch);
    Check(c >= 0x20 || c == 0x1B || c == '\r' || c == '\n');
    Check(c != 0x7F);
  }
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
  machine::Machine pc;
  terminal::FrameEncoder encoder;
  pty::VirtualTerminal vt(kColumns, kRows);

  auto frame = [&] {
    const std::string bytes = encoder.Encode(terminal::Snapshot(pc));
    ExpectPlainBytes(bytes);
    vt.Feed(bytes);
    ExpectTerminalShows(pc, vt);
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
        pc.attribute.SetPalette(in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
        break;
      case 4: {  // one step of a fade: every register scaled
        const int step = in.ConsumeIntegralInRange(0, 63);
        std::uint8_t regs[768];
        for (int i = 0; i < 768; ++i) regs[i] = static_cast<std::uint8_t>(pc.dac.Registers()[i] * step / 63);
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
        pc.cursorVisible = in.ConsumeBool();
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
        frame();
        break;
      case 10:
        encoder.Invalidate();
        Scribble(in, vt);
        break;
    }
  }
  frame();
  return 0;
}
