#pragma once
// The two ways the pixel screen (pixel_screen.h) puts pictures in a terminal,
// one chosen at start for the run: kitty's graphics protocol or sixels. The
// pixel screen keeps the picture scaled to the terminal's cells and decides
// when a frame goes whole; a back-end says how a whole or a part goes out,
// which parts a frame's changed cells make, and when the parts it has sent
// have piled up so that the next frame must be whole.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/text_mode.h"
#include "terminal/pixels/graphics_setting.h"
#include "terminal/pixels/pixel_image.h"
#include "terminal/terminal_facts.h"

namespace terminal {

class PixelBackEnd {
 public:
  virtual ~PixelBackEnd() = default;

  // Bytes that take the terminal over for pictures, and that take them away
  // again for the text picture to follow.
  virtual std::string Enter() const = 0;
  virtual std::string Leave() const = 0;
  // The whole of `scaled`, over `columns` x `rows` cells from the top left
  // of a terminal of `terminalRows`.
  virtual std::string Whole(const PixelImage& scaled, int columns, int rows, int terminalRows) = 0;
  // The same for the card's 720x400 picture `card` scaled to cells of
  // `cellWidth` x `cellHeight` over all 80x25 of them, made from the card's
  // own dots without the scaled picture; empty where the back-end does not
  // (then Whole).
  virtual std::string WholeOfCard(const std::uint8_t* card, int cellWidth, int cellHeight, int terminalRows) {
    (void)card, (void)cellWidth, (void)cellHeight, (void)terminalRows;
    return {};
  }
  // The cells `cells` of `scaled` (`px` in its pixels), the `sent`th part
  // since the whole.
  virtual std::string Part(const PixelImage& scaled, const Rect& cells, const Rect& px, int terminalRows, int sent) = 0;
  // The parts a frame whose cells `changed` differ sends; `bounds` is the
  // rectangle around them.
  virtual std::vector<Rect> PartsOf(const std::vector<render::Rect>& changed, const Rect& bounds) const = 0;
  // A frame of `bounds` after `sent` parts must go whole: the parts pile up
  // in the terminal, or the part itself cannot be drawn where it is.
  virtual bool WantsWhole(const Rect& bounds, int terminalRows, int sent) const = 0;
};

// The back-end for `drawing` (kKitty or kSixel) on a terminal with `traits`.
std::unique_ptr<PixelBackEnd> MakePixelBackEnd(Drawing drawing, const TerminalTraits& traits);
std::unique_ptr<PixelBackEnd> MakeKittyBackEnd(const TerminalTraits& traits);
std::unique_ptr<PixelBackEnd> MakeSixelBackEnd(const TerminalTraits& traits);

}  // namespace terminal
