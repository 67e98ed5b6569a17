#pragma once
// Nearest-dot scaling, the one rule every host scales the card's picture by:
// each dot of the scaled picture takes the colour of the card's dot under its
// centre. Sharp (no blending), and a stretched picture keeps its first and
// last dots.
#include <vector>

namespace render {

// For each of `to` dots, the one of `from` dots under its centre.
std::vector<int> NearestSources(int to, int from);

}  // namespace render
