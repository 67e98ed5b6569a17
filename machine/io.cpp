/*
 * Forwards port, memory and interrupt calls to whichever machine is currently bound, and throws if
 * there is none.
 */
#include "machine/io.h"

#include <stdexcept>

namespace machine {
namespace {
// Not owned: the machine must outlive its binding or be unbound with null first.
Machine* bound = nullptr;

// Segment B800h with offset 0010h gives B8010h; the sum is not wrapped at 1 MB.
std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return (static_cast<std::uint32_t>(segment) << 4) + offset;
}
}  // namespace

void Bind(Machine* pc) { bound = pc; }

Machine& Bound() {
  if (!bound) throw std::logic_error("no machine bound to the running program");
  return *bound;
}

void outportb(std::uint16_t port, std::uint8_t value) { Bound().Out(port, value); }
void outport(std::uint16_t port, std::uint16_t value) { Bound().OutWord(port, value); }
std::uint8_t inportb(std::uint16_t port) { return Bound().In(port); }
void pokeb(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  Bound().MemWrite(Linear(segment, offset), value);
}
std::uint8_t peekb(std::uint16_t segment, std::uint16_t offset) { return Bound().MemRead(Linear(segment, offset)); }

void int86(int interrupt, const Registers& in, Registers& out) {
  // Copied first, so registers the service leaves alone, and all of them for any other interrupt,
  // come back as they went in.
  out = in;
  if (interrupt == 0x10) Bound().Int10(out);
}

}  // namespace machine
