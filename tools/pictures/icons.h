#pragma once
// The window versions' icons, drawn from the programs' own screens as the
// card shows them: a part of the 720x400 picture stretched to a 4:3
// monitor's proportions (a dot 1.35 times as tall as it is wide), fitted in a
// square of the screen's black whose corners are rounded off.
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/snapshot.h"

namespace pictures {

// The part of the card's picture an icon shows, in the card's dots.
struct IconCut {
  int x, y, width, height;
};

struct IconArt {
  std::string name;  // the icon's name in the theme, "kavren-appgen-window"
  monitor::Snapshot shot;
  IconCut cut;
};

// The sizes of the theme's folders (hicolor/NxN/apps).
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// `rgb` is the card's picture (render::kTextWidth x render::kTextHeight, 3
// bytes a dot); the result size x size pixels of 4 bytes (RGBA), each the
// average of the dots it covers.
std::vector<std::uint8_t> DrawIcon(const std::vector<std::uint8_t>& rgb, const IconCut& cut, int size);

// appgen's logo letter and the loader's lantern, caught on the headless host.
std::vector<IconArt> ProgramIcons();

}  // namespace pictures
