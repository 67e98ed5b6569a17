/*
 * Joins the card's parts into one machine: it sets up the power-on screen and font, then routes
 * each port access to the part that decodes it. Each access from the program is also logged, and
 * the parts report visible changes to one shared record.
 */
#include "machine/machine.h"

#include "machine/rom_font.h"

namespace machine {

Machine::Machine() : window_(planes_, sequencer_, graphics_) {
  planes_.Record(&changes_);
  dac_.Record(&changes_);
  attribute_.Record(&changes_);
  const auto font = RomFontSlots();
  for (std::size_t i = 0; i < font.size(); ++i) planes_.Write(2, static_cast<std::uint32_t>(i), font[i]);
  // A cleared screen: blanks in light grey on black.
  for (int n = 0; n < kColumns * kRows; ++n) {
    // Cell n has its character and attribute at the same even offset, 2n, in planes 0 and 1.
    planes_.Write(0, n * 2, ' ');
    planes_.Write(1, n * 2, 0x07);
  }
  // This has to come after the fills above, so that no cell starts out marked as written by the
  // program.
  changes_.PowerOn();
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
  portLog_.Add({PortAccess::kOut, port, value});
  OutByte(port, value);
}

void Machine::OutByte(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C0: attribute_.Write(value); break;
    case 0x3C4: sequencer_.WriteIndex(value); break;
    case 0x3C5: sequencer_.WriteData(value); break;
    case 0x3C7: dac_.WriteReadIndex(value); break;
    case 0x3C8: dac_.WriteWriteIndex(value); break;
    case 0x3C9: dac_.WriteData(value); break;
    case 0x3CE: graphics_.WriteIndex(value); break;
    case 0x3CF: graphics_.WriteData(value); break;
    default: break;  // nothing else is decoded
  }
}

void Machine::OutWord(std::uint16_t port, std::uint16_t value) {
  portLog_.Add({PortAccess::kOutWord, port, value});  // one 16-bit cycle on the bus
  // The low byte goes first because it can select the register the high byte is meant for: 0204h
  // to 3CEh picks index 4, then stores 2. OutByte keeps the log at one entry.
  OutByte(port, value & 0xFF);
  OutByte(port + 1, value >> 8);
}

std::uint8_t Machine::In(std::uint16_t port) {
  std::uint8_t v = 0xFF;
  switch (port) {
    case 0x3C1: v = attribute_.ReadData(); break;
    case 0x3C5: v = sequencer_.ReadData(); break;
    case 0x3C8: v = dac_.WriteIndex(); break;
    case 0x3C9: v = dac_.ReadData(); break;
    case 0x3CF: v = graphics_.ReadData(); break;
    case 0x3DA: attribute_.ResetFlipFlop(); v = 0; break;
    default: break;
  }
  portLog_.Add({PortAccess::kIn, port, v});
  return v;
}

std::uint8_t Machine::CharAt(int column, int row) const {
  // Columns and rows count from 1: column 20 of row 18 is cell 1379, offset 2758.
  return planes_.Read(0, ((row - 1) * kColumns + (column - 1)) * 2);
}

std::uint8_t Machine::AttrAt(int column, int row) const {
  return planes_.Read(1, ((row - 1) * kColumns + (column - 1)) * 2);
}

render::Rgb Machine::ColourOf(std::uint8_t colour) const {
  return render::TextColour(attribute_.Palette().data(), dac_.Registers().data(), colour);
}

}  // namespace machine
