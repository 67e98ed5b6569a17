#pragma once
// The CPU's view of display memory through the A0000h-BFFFFh window, decoded as
// the card decodes it from the sequencer and graphics-controller registers:
// which part of the window answers (miscellaneous memory map), which planes a
// write reaches (map mask, with odd/even addressing steering even addresses to
// planes 0 and 2 and odd ones to 1 and 3), and which plane a read comes from
// (read map select, or address bit 0 under host odd/even).
#include <cstdint>

#include "machine/graphics.h"
#include "machine/planes.h"
#include "machine/sequencer.h"

namespace machine {

class MemoryWindow {
 public:
  MemoryWindow(Planes& planes, const Sequencer& seq, const GraphicsController& gfx)
      : planes_(planes), seq_(seq), gfx_(gfx) {}

  // Physical addresses; outside the decoded window writes vanish and reads give FFh.
  void Write(std::uint32_t address, std::uint8_t value);
  std::uint8_t Read(std::uint32_t address) const;

  // `count` bytes from `from` to `to`, lowest address first, as the CPU's
  // string moves do: each byte read and written through the window as it is
  // set up. Returns the count.
  std::uint32_t Move(std::uint32_t to, std::uint32_t from, std::uint32_t count);

 private:
  bool Decode(std::uint32_t address, std::uint32_t& offset) const;

  Planes& planes_;
  const Sequencer& seq_;
  const GraphicsController& gfx_;
};

}  // namespace machine
