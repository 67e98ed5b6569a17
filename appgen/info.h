#pragma once

namespace appgen {

// The page about the group; returns after a key with the palette black.
void ShowInfo();

// "[press any key tO cOntiue]" after nine spaces, for column 13 of row 24.
extern const char* const anyKeyPrompt;

}  // namespace appgen
