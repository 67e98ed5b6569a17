#pragma once
// How the terminal host draws the card: as text cells, or as the card's own
// pixels through one of the two inline-image protocols terminals speak. The
// user picks with KAVREN_GRAPHICS (auto, kitty, sixel, text); auto asks the
// terminal at start-up.
#include <string>

namespace terminal {

enum class Drawing { kText, kKitty, kSixel };

enum class GraphicsSetting { kAuto, kKitty, kSixel, kText };

struct ParsedSetting {
  GraphicsSetting setting = GraphicsSetting::kAuto;
  std::string warning;  // non-empty when the value was not understood
};

// `value` is the variable's value, or null when it is not set.
ParsedSetting ParseGraphicsSetting(const char* value);

}  // namespace terminal
