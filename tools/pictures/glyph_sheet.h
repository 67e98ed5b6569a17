#pragma once
// A font's glyph sheet (render/glyph_sheet.h) as a snapshot in the VGA's
// power-on colours.
#include <cstdint>

#include "monitor/snapshot.h"

namespace pictures {

monitor::Snapshot GlyphSheet(const std::uint8_t font[8192]);

}  // namespace pictures
