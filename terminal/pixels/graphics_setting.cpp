/*
 * Matches the setting's text exactly, case included, so "Kitty" falls through to auto with a
 * warning.
 */
#include "terminal/pixels/graphics_setting.h"

#include <cstring>

namespace terminal {

ParsedSetting ParseGraphicsSetting(const char* value) {
  // Null is tested first: the dereference and strcmp after it need a real string.
  if (value == nullptr || *value == '\0' || std::strcmp(value, "auto") == 0) return {GraphicsSetting::kAuto, ""};
  if (std::strcmp(value, "kitty") == 0) return {GraphicsSetting::kKitty, ""};
  if (std::strcmp(value, "sixel") == 0) return {GraphicsSetting::kSixel, ""};
  if (std::strcmp(value, "text") == 0) return {GraphicsSetting::kText, ""};
  return {GraphicsSetting::kAuto,
          std::string("KAVREN_GRAPHICS=") + value + " is not one of auto, kitty, sixel, text; using auto"};
}

}  // namespace terminal
