#pragma once
// The terminal host's pixel back-end: the card's 720x400 pictures as images
// in the terminal, over the 80x25 cells at its top left, in kitty's protocol
// or in sixels. It is told which cells changed since the picture before (the
// monitor's damage) and sends only those; a picture that changes most cells
// (a palette fade) goes whole. How a part is sent follows what the terminal is
// known to do (TerminalTraits): kitty's frame edits or an image of its own
// at the part's cell; a sixel drawn at the part's cell with every pixel set,
// or over the whole from the top left with the rest unset. The text back-end (FrameEncoder) stays beside it
// for the picture left behind when the program leaves the terminal.
#include <cstdint>
#include <string>
#include <vector>

#include "render/text_mode.h"
#include "terminal/terminal_facts.h"
#include "terminal/pixels/graphics_setting.h"
#include "terminal/pixels/picture.h"

namespace terminal {

class PixelScreen {
 public:
  PixelScreen(Drawing drawing, int cellWidth, int cellHeight, const TerminalTraits& traits = {});

  Drawing Kind() const { return drawing_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  // The terminal's cell changed size (a new font): the next frame is whole.
  void SetCellSize(int cellWidth, int cellHeight);
  // The terminal's height: a sixel drawn at the cursor that reaches its last
  // row would scroll it.
  void SetTerminalRows(int rows) { terminalRows_ = rows; }

  // Bytes that take the terminal over for pictures: its cursor hidden (the
  // picture has the card's), sixel pictures pinned to the top left.
  std::string Enter() const;
  // The bytes that bring the terminal from the picture it shows to `picture`
  // (720x400 RGB), which differs from the one it was last sent in the cells
  // `changed` only; empty when nothing changed.
  std::string Frame(const std::vector<std::uint8_t>& picture, const std::vector<render::CellRect>& changed);
  // The bytes that show `cells` (columns and rows) of the kept picture, the
  // one scaled to the terminal's cells (Scaled()), already up to date there.
  std::string Parts(const std::vector<Rect>& cells);
  const Picture& Scaled() const { return scaled_; }
  // The terminal's picture is unknown (cleared, resized, resumed).
  void Invalidate() { known_ = false; }
  // Bytes that take the picture away again, for the text picture to follow:
  // the kitty image deleted, the sixel mode reset and the screen erased.
  std::string Leave() const;

  // Pieces sent since the last whole picture.
  int PartsSinceWhole() const { return parts_; }

 private:
  std::string Whole(const std::vector<std::uint8_t>& picture);
  std::string KittyPart(const Rect& cells);
  std::string SixelPart(const Rect& cells);

  Drawing drawing_;
  int cellWidth_, cellHeight_;
  TerminalTraits traits_;
  int terminalRows_ = 25;
  struct Placed {
    int id;
    Rect cells;
  };
  std::vector<Placed> placed_;  // kitty parts shown as images of their own, oldest first
  bool known_ = false;  // the terminal shows what it was last sent
  Picture scaled_;      // that picture, scaled to the cells
  int parts_ = 0;
};

}  // namespace terminal
