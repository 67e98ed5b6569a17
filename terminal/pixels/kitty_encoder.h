#pragma once
// Pictures in the kitty graphics protocol: APC strings "ESC _ G keys ; payload
// ESC \", the payload the pixels (f=24: red, green, blue) compressed with zlib
// (o=z) and in base64, cut into chunks of at most 4096 characters, every one
// but the last marked m=1. One image id stands for the card's picture for the
// whole run: sending it again replaces the image and its placement in place,
// a part is written into the image's frame (in one chunk: kitty takes a
// frame edit in several as a new image), and the image is deleted by id on
// the way out, so no pictures pile up in the terminal. q=2 keeps the terminal
// from answering, as its answers would arrive among the keys.
//
// Where frame edits are not known to work (Konsole ignores them), a part is
// an image of its own instead, put at its cell above the picture (z), one of
// a few ids kept for parts, each deleted once it is no longer needed.
#include <string>

#include "terminal/pixels/pixel_image.h"

namespace terminal {

inline constexpr std::size_t kKittyChunk = 4096;
inline constexpr int kKittyImageId = 1603;
// Ids kKittyImageId + 1 to kKittyImageId + kKittyPartIds are the parts', an
// id used again once its part is deleted; with every one shown, the whole
// picture goes instead.
inline constexpr int kKittyPartIds = 64;

// The whole picture, put at the cursor over `columns` x `rows` cells; the
// cursor does not move (C=1).
std::string KittyImage(const PixelImage& picture, int columns, int rows);
// `part` of the picture written over the same part of the image shown, in
// strips that each fit one chunk.
std::string KittyPart(const PixelImage& picture, const Rect& part);
// `part` of the picture as an image of its own, id `id`, put at the cursor
// over the part's cells (`columns` x `rows`) at layer `z` above the picture.
std::string KittyPlaced(const PixelImage& picture, const Rect& part, int columns, int rows, int id, int z);
// The image `id` and its placements gone from the terminal.
std::string KittyDelete(int id = kKittyImageId);

}  // namespace terminal
