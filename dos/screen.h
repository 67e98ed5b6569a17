#pragma once
#include "dos/images.h"

namespace dos {

// Paints cells 0 to 1998 of the image through the console. The last cell is
// left as the clear made it: painting it would carry the cursor past the end
// of the screen and scroll everything up a row.
void DrawScreen(const ScreenImage& image);

}  // namespace dos
