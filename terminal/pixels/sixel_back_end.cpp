// Sixels: a picture drawn at its cell with every pixel set (mlterm and
// Konsole paint a sixel's unset pixels with the background), and where the
// terminal has a row below the picture the whole too, since mlterm keeps
// pictures drawn at the cursor over one drawn from the top left.
#include "terminal/pixels/back_end.h"
#include "terminal/pixels/sixel_encoder.h"

namespace terminal {
namespace {

// A terminal keeps every sixel picture it was sent that is not wholly
// painted over; a whole one now and then lets it drop the parts below.
constexpr int kSixelPartsBeforeWhole = 48;

class SixelBackEnd : public PixelBackEnd {
 public:
  explicit SixelBackEnd(const TerminalTraits& traits) : traits_(traits) {}

  // DECSDM (mode 80) set: a sixel picture starts at the top left of the
  // screen and neither scrolls it nor moves the cursor.
  std::string Enter() const override { return "\x1b[?80h\x1b[?25l"; }
  std::string Leave() const override { return "\x1b[?80l\x1b[H\x1b[2J"; }

  std::string Whole(const PixelImage& scaled, int, int rows, int terminalRows) override {
    return WholeAt(rows, terminalRows) + EncodeSixel(scaled, {0, 0, scaled.width, scaled.height});
  }

  std::string WholeOfCard(const std::uint8_t* card, int cellWidth, int cellHeight, int terminalRows) override {
    std::string picture;
    if (!EncodeSixelCard(card, cellWidth, cellHeight, picture)) return {};
    return WholeAt(render::kTextRows, terminalRows) + picture;
  }

  std::string Part(const PixelImage& scaled, const Rect& cells, const Rect& px, int terminalRows, int) override {
    // Drawn at the cursor, a sixel moves the cursor to the row below it,
    // which scrolls the terminal when that is past its last.
    if (cells.y + cells.height < terminalRows) {
      return "\x1b[?80l\x1b[" + std::to_string(cells.y + 1) + ";" + std::to_string(cells.x + 1) + "H" +
             EncodeSixelAlone(scaled, px);
    }
    return "\x1b[?80h" + EncodeSixel(scaled, px);
  }

  // The rectangle around the changed cells, one picture.
  std::vector<Rect> PartsOf(const std::vector<render::Rect>&, const Rect& bounds) const override {
    return {bounds};
  }

  bool WantsWhole(const Rect& bounds, int terminalRows, int sent) const override {
    // A part that would scroll the terminal, where the unset pixels of one
    // from the top left are not known to keep what is below, goes whole.
    const bool lastRow = bounds.y + bounds.height >= terminalRows && !traits_.sixelKeepsBelow;
    return sent >= kSixelPartsBeforeWhole || lastRow;
  }

 private:
  // Where a whole picture is drawn from. mlterm keeps pictures drawn at the
  // cursor over one drawn from the top left in DECSDM: where the terminal
  // has a row below the picture for the cursor to go to, the whole is drawn
  // at the cursor too, from the top left cell (a whole picture sets every
  // pixel, drawn either way). xterm's DECSDM is known to be right.
  // `rows`: the rows the picture covers.
  std::string WholeAt(int rows, int terminalRows) const {
    return !traits_.sixelKeepsBelow && terminalRows > rows ? "\x1b[?80l\x1b[H" : "\x1b[?80h";
  }

  TerminalTraits traits_;
};

}  // namespace

std::unique_ptr<PixelBackEnd> MakeSixelBackEnd(const TerminalTraits& traits) {
  return std::make_unique<SixelBackEnd>(traits);
}

}  // namespace terminal
