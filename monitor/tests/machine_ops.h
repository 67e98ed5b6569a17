#pragma once
// Operations on the card as the programs make them, chosen by a source of
// numbers (a seeded generator in the property test, the fuzzer's bytes in
// the fuzz target): cells written through the memory window, the BIOS's
// scroll and teletype, glyphs written into plane 2, DAC and attribute
// palette writes through the ports, the cursor moved, hidden and shown.
#include <cstdint>
#include <functional>

#include "machine/bios.h"
#include "machine/machine.h"

namespace monitortest {

// `next(n)`: a number from 0 to n - 1.
using Numbers = std::function<unsigned(unsigned n)>;

inline void ApplyOp(machine::Machine& pc, const Numbers& next) {
  auto byte = [&] { return static_cast<std::uint8_t>(next(256)); };
  machine::Registers r;
  switch (next(9)) {
    case 0: {  // a character or an attribute byte
      pc.MemWrite(machine::Machine::kTextBase + next(4000), byte());
      break;
    }
    case 1: {  // int 10h AH=06h over a window
      const unsigned top = next(25), left = next(80);
      const unsigned bottom = top + next(25 - top), right = left + next(80 - left);
      r.ax = static_cast<std::uint16_t>(0x0600 | next(4));
      r.bx = static_cast<std::uint16_t>(byte() << 8);
      r.cx = static_cast<std::uint16_t>(top << 8 | left);
      r.dx = static_cast<std::uint16_t>(bottom << 8 | right);
      pc.Int10(r);
      break;
    }
    case 2: {  // teletype: printable, bell, backspace, CR, LF
      static constexpr std::uint8_t kControls[] = {7, 8, 10, 13};
      r.ax = static_cast<std::uint16_t>(0x0E00 | (next(3) == 0 ? kControls[next(4)] : byte()));
      pc.Int10(r);
      break;
    }
    case 3: {  // a glyph's scan line through the font window, as a font loader opens it
      pc.OutWord(0x3C4, 0x0402);  // map mask: plane 2
      pc.OutWord(0x3C4, 0x0704);  // sequential addressing
      pc.OutWord(0x3CE, 0x0204);  // read plane 2
      pc.OutWord(0x3CE, 0x0005);  // no odd/even
      pc.OutWord(0x3CE, 0x0406);  // A0000h, 64 KiB
      pc.MemWrite(machine::Machine::kFontWindow + next(256) * 32 + next(16), byte());
      pc.OutWord(0x3C4, 0x0302);  // back to the text mode's set-up
      pc.OutWord(0x3C4, 0x0204);
      pc.OutWord(0x3CE, 0x0004);
      pc.OutWord(0x3CE, 0x1005);
      pc.OutWord(0x3CE, 0x0E06);
      break;
    }
    case 4: {  // one DAC register, often one the text colours show
      pc.Out(0x3C8, next(2) ? static_cast<std::uint8_t>(next(64)) : byte());
      for (int i = 0; i < 3; ++i) pc.Out(0x3C9, static_cast<std::uint8_t>(next(64)));
      break;
    }
    case 5: {  // an attribute palette register
      pc.In(0x3DA);
      pc.Out(0x3C0, static_cast<std::uint8_t>(next(16)));
      pc.Out(0x3C0, static_cast<std::uint8_t>(next(64)));
      break;
    }
    case 6: {  // int 10h AH=02h, sometimes off the screen
      r.ax = 0x0200;
      r.dx = static_cast<std::uint16_t>(next(27) << 8 | next(82));
      pc.Int10(r);
      break;
    }
    case 7:
      pc.SetCursorVisible(next(2) != 0);
      break;
    default: {  // the same character written again: no change anybody sees
      const unsigned cell = next(2000);
      pc.MemWrite(machine::Machine::kTextBase + cell * 2, pc.CharAt(cell % 80 + 1, cell / 80 + 1));
      break;
    }
  }
}

}  // namespace monitortest
