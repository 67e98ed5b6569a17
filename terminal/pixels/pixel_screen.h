#pragma once
// The terminal host's pixel screen: the card's 720x400 pictures as images in
// the terminal, over the 80x25 cells at its top left, through the back-end
// chosen at start (back_end.h: kitty's protocol or sixels). It is told which
// cells changed since the picture before (the monitor's damage) and sends
// only those; a picture that changes most cells (a palette fade) goes whole.
// How a part is sent follows what the terminal is known to do
// (TerminalTraits). The text frame encoder stays beside it for the picture
// left behind when the program leaves the terminal.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/text_mode.h"
#include "terminal/terminal_facts.h"
#include "terminal/pixels/back_end.h"
#include "terminal/pixels/graphics_setting.h"
#include "terminal/pixels/pixel_image.h"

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
  std::string Enter() const { return backEnd_->Enter(); }
  // The bytes that bring the terminal from the picture it shows to `picture`
  // (720x400 RGB), which differs from the one it was last sent in the cells
  // `changed` only; empty when nothing changed.
  std::string Frame(const std::vector<std::uint8_t>& picture, const std::vector<render::Rect>& changed);
  // The terminal's picture is unknown (cleared, resized, resumed).
  void Invalidate() { known_ = false; }
  // Bytes that take the picture away again, for the text picture to follow:
  // the kitty image deleted, the sixel mode reset and the screen erased.
  std::string Leave() const { return backEnd_->Leave(); }

  // Pieces sent since the last whole picture.
  int PartsSinceWhole() const { return parts_; }

 private:
  std::string Whole(const std::vector<std::uint8_t>& picture);
  // The bytes that show `cells` (columns and rows) of the kept picture, the
  // one scaled to the terminal's cells, already up to date there.
  std::string Parts(const std::vector<Rect>& cells);

  Drawing drawing_;
  int cellWidth_, cellHeight_;
  std::unique_ptr<PixelBackEnd> backEnd_;
  int terminalRows_ = render::kTextRows;
  bool known_ = false;  // the terminal shows what it was last sent
  PixelImage scaled_;      // that picture scaled to the cells, up to date in the parts sent since the whole
  int parts_ = 0;
};

}  // namespace terminal
