#pragma once
// The canvas's picture as the page's 2D context takes it: 720x400 dots of
// red, green, blue and alpha, kept from frame to frame in the program's own
// memory, where the page's ImageData reads it without a copy. Each frame
// changes only the cells the monitor says changed, and hands on their
// rectangles in dots, for the page to put each one by itself.
#include <cstdint>
#include <vector>

#include "render/text_mode.h"

namespace web {

class CanvasFrame {
 public:
  // A rectangle of dots: x, y, width, height, as putImageData's dirty
  // rectangle takes them.
  struct DotRect {
    std::int32_t x, y, width, height;
  };

  CanvasFrame();

  // The cells `changed` of the monitor's 720x400 RGB `picture` copied into
  // the frame; the rectangles of dots they cover are then Changed().
  void Update(const std::vector<std::uint8_t>& picture, const std::vector<render::Rect>& changed);

  const std::uint8_t* Dots() const { return rgba_.data(); }
  std::size_t Size() const { return rgba_.size(); }
  const std::vector<DotRect>& Changed() const { return changed_; }

 private:
  std::vector<std::uint8_t> rgba_;
  std::vector<DotRect> changed_;
};

}  // namespace web
