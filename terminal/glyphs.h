#pragma once
// Glyphs whose look is their background alone (a space) or their foreground
// alone (the full block): the other colour need not be sent for them.

namespace terminal {

inline constexpr char32_t kFullBlock = U'\u2588';

inline bool ShowsOnlyBackground(char32_t glyph) { return glyph == U' '; }
inline bool ShowsOnlyForeground(char32_t glyph) { return glyph == kFullBlock; }

}  // namespace terminal
