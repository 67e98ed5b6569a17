#pragma once
// The terminal host's pixel screen: the card's 720x400 pictures as images in
// the terminal, over the 80x25 cells at its top left, or, in a terminal with
// fewer cells (80x24, a small window), scaled whole to the largest 4:3
// picture its cells hold, from the top left; through the back-end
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
  // The terminal's size in cells. Its height also tells where a sixel drawn
  // at the cursor would reach its last row and scroll it.
  void SetTerminalSize(int columns, int rows);
  void SetTerminalRows(int rows) { SetTerminalSize(render::kTextColumns, rows); }
  // The picture is scaled whole into fewer cells than 80x25.
  bool Fitted() const { return fitted_; }
  // The card's picture in the terminal's pixels (4:3 when fitted), at its
  // top left; 0x0 when its cells hold none.
  int PictureWidth() const { return pictureWidth_; }
  int PictureHeight() const { return pictureHeight_; }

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
  // Where the size or the cells changed: the picture's size and the cells
  // it covers.
  void Lay();
  // The terminal's cells that show the card's cells `cells`.
  Rect CellsShowing(const Rect& cells) const;
  // The terminal's cells `cells` of the kept picture drawn from `picture`.
  void Draw(const std::vector<std::uint8_t>& picture, const Rect& cells);

  Drawing drawing_;
  int cellWidth_, cellHeight_;
  std::unique_ptr<PixelBackEnd> backEnd_;
  int terminalColumns_ = render::kTextColumns;
  int terminalRows_ = render::kTextRows;
  bool fitted_ = false;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  int columns_ = render::kTextColumns, rows_ = render::kTextRows;  // the cells the picture covers
  bool known_ = false;  // the terminal shows what it was last sent
  PixelImage scaled_;      // that picture scaled to the cells, up to date in the parts sent since the whole
  int parts_ = 0;
};

}  // namespace terminal
