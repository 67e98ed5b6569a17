#pragma once
// The group's application generator: loading text, title, main menu, the two
// application forms and their files, the info page and the exit screen.

namespace appgen {

// The program's entry routine; it ends only through the menu's exit item.
void StartupSequence();

}  // namespace appgen
