#pragma once
// machine/: the emulated PC the programs drive (the VGA's parts, the video
// BIOS, the keyboard buffer, the clock, the record of what changed on the
// screen). It includes render/ and nothing above; everything from dos/
// up may include it.
//
// The emulated PC as the programs see it: a VGA in 80x25 colour text mode with
// its DAC, sequencer, graphics controller, attribute controller and four planes,
// the video BIOS's int 10h services (video_bios.cpp), the keyboard buffer and a
// millisecond clock. One object per run; a test makes a fresh one and may set a
// monochrome display, another video mode, or read back every port access.
//
// The CPU changes the card only through its ports, its memory window and the
// video BIOS; everyone else (the monitor, a host, a test) reads the card's
// parts through const accessors. A host's own inputs to the machine are the
// keyboard buffer, the cursor's start and the clock.
#include <cstdint>
#include <vector>

#include "machine/attribute.h"
#include "machine/bios.h"
#include "machine/changes.h"
#include "machine/dac.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/planes.h"
#include "machine/sequencer.h"
#include "render/text_mode.h"
#include "render/vga_colour.h"

namespace machine {

struct PortAccess {
  enum Kind : std::uint8_t { kIn, kOut, kOutWord };
  Kind kind;
  std::uint16_t port;
  std::uint16_t value;
  bool operator==(const PortAccess&) const = default;
};

// Every port access the CPU makes while the log is on, in order, as the bus
// saw them: a 16-bit OUT is one access, not its two bytes.
class PortLog {
 public:
  void Start() { on_ = true; }
  void Clear() { accesses_.clear(); }
  const std::vector<PortAccess>& Accesses() const { return accesses_; }
  void Add(const PortAccess& access) {
    if (on_) accesses_.push_back(access);
  }

 private:
  bool on_ = false;
  std::vector<PortAccess> accesses_;
};

class Machine {
 public:
  static constexpr int kColumns = render::kTextColumns;
  static constexpr int kRows = render::kTextRows;
  static constexpr std::uint32_t kTextBase = 0xB8000;
  static constexpr std::uint32_t kFontWindow = 0xA0000;

  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The CPU's side: I/O ports, the memory window, the video BIOS.
  void Out(std::uint16_t port, std::uint8_t value);
  void OutWord(std::uint16_t port, std::uint16_t value);  // low byte to port, high byte to port + 1
  std::uint8_t In(std::uint16_t port);
  void MemWrite(std::uint32_t address, std::uint8_t value) { window_.Write(address, value); }
  std::uint8_t MemRead(std::uint32_t address) const { return window_.Read(address); }
  void Int10(Registers& r);
  // Int 10h AX=1012h for all 256 DAC registers (red, green, blue, six bits
  // each) and AX=1000h for one attribute palette register: the BIOS's
  // settings, which a test also makes this way.
  void LoadDac(const std::array<std::uint8_t, 768>& values);
  void SetPaletteRegister(std::uint8_t colour, std::uint8_t dacIndex);

  // What the CRT shows, read straight from the planes (columns and rows from 1).
  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
  std::uint8_t FontByte(int code, int scanLine) const { return planes_.Read(2, code * 32 + scanLine); }
  // The colour text colour 0-15 shows on the monitor.
  render::Rgb ColourOf(std::uint8_t colour) const;

  // The card's parts, as the CPU has set them.
  const Dac& dac() const { return dac_; }
  const Sequencer& sequencer() const { return sequencer_; }
  const GraphicsController& graphics() const { return graphics_; }
  const AttributeController& attribute() const { return attribute_; }
  const Planes& planes() const { return planes_; }

  // The BIOS keyboard buffer: a host queues what is typed, the console takes it.
  Keyboard& keyboard() { return keyboard_; }
  const Keyboard& keyboard() const { return keyboard_; }

  // BIOS settings a test may change before a run: the display combination
  // code int 10h AX=1A00h reports and the mode AH=0Fh reports.
  std::uint8_t DisplayCode() const { return displayCode_; }
  std::uint8_t VideoMode() const { return videoMode_; }
  void SetDisplayCode(std::uint8_t code) { displayCode_ = code; }
  void SetVideoMode(std::uint8_t mode) { videoMode_ = mode; }

  PortLog& portLog() { return portLog_; }

  // What a host reads and moves of the machine's state, beside the card's
  // parts above.
  //
  // The hardware cursor, from 0 as the BIOS counts.
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorColumn(int column) { MoveCursor(column, cursorRow_, cursorVisible_); }
  void SetCursorRow(int row) { MoveCursor(cursorColumn_, row, cursorVisible_); }
  void SetCursorVisible(bool visible) { MoveCursor(cursorColumn_, cursorRow_, visible); }
  // The cell the CRT draws the cursor in (row by row from 0); -1 when it is
  // hidden or the BIOS has placed it off the screen, where it shows nowhere.
  int CursorCell() const {
    if (!cursorVisible_ || cursorColumn_ < 0 || cursorRow_ < 0 || cursorColumn_ >= kColumns || cursorRow_ >= kRows)
      return -1;
    return cursorRow_ * kColumns + cursorColumn_;
  }
  // The program's clock, moved on by whoever makes the program wait.
  std::uint64_t ClockMs() const { return clockMs_; }
  void AdvanceClock(std::uint64_t ms) { clockMs_ += ms; }
  // Bell characters written to the screen.
  unsigned Bells() const { return beeps_; }
  void Bell() { ++beeps_; }
  // What the CPU changed of what the CRT shows (changes.h): a host that
  // finds its count unchanged knows the picture is too.
  const ChangeRecord& Changes() const { return changes_; }


 private:
  void OutByte(std::uint16_t port, std::uint8_t value);  // decoded, not logged
  // The cursor's state set, and recorded when it changes.
  void MoveCursor(int column, int row, bool visible) {
    if (column == cursorColumn_ && row == cursorRow_ && visible == cursorVisible_) return;
    cursorColumn_ = column;
    cursorRow_ = row;
    cursorVisible_ = visible;
    changes_.Cursor();
  }
  void Teletype(std::uint8_t ch);
  void ScrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t fill);

  ChangeRecord changes_;  // the card's parts record into it
  Dac dac_;
  Sequencer sequencer_;
  GraphicsController graphics_;
  AttributeController attribute_;
  Planes planes_;
  Keyboard keyboard_;
  MemoryWindow window_;
  std::uint8_t displayCode_ = 0x08;  // VGA with analog colour display
  std::uint8_t videoMode_ = 0x03;    // 80x25 colour text
  PortLog portLog_;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  bool cursorVisible_ = true;
  std::uint64_t clockMs_ = 0;
  unsigned beeps_ = 0;
};

}  // namespace machine
