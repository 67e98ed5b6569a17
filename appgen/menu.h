#pragma once
// The main menu: four items in the blank inside of the menu screen's frame,
// the highlighted one in white, the others in dark grey. Its key loop is the
// program's main loop and ends only through the exit item.

namespace appgen {

enum class Direction { up, down };

// The highlighted item, 1 to 4; 1 each time the menu is shown.
extern int selectedItem;

[[noreturn]] void ShowMainMenu();
[[noreturn]] void MenuKeyLoop();
void MoveHighlight(Direction direction);

}  // namespace appgen
