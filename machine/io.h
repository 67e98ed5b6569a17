#pragma once
// The CPU instructions a DOS program reaches the hardware with, acting on the
// machine that the running program is bound to: port in/out, far memory bytes
// (segment:offset) and software interrupt 10h.
#include <cstdint>

#include "machine/machine.h"

namespace machine {

void Bind(Machine* pc);  // the machine the running program drives; null to unbind
Machine& Bound();

void outportb(std::uint16_t port, std::uint8_t value);
void outport(std::uint16_t port, std::uint16_t value);  // one 16-bit OUT: low byte to port, high to port + 1
std::uint8_t inportb(std::uint16_t port);
void pokeb(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint8_t peekb(std::uint16_t segment, std::uint16_t offset);
void int86(int interrupt, const Registers& in, Registers& out);

}  // namespace machine
