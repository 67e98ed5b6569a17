#pragma once
// appgen/: the application generator, a program: it includes the DOS
// runtime (dos/), tpal/ and its own compiled art, and knows no host; only
// a host's main includes it.
//
// The group's application generator: loading text, title, main menu, the two
// application forms and their files, the info page and the exit screen.

namespace appgen {

// The program's entry routine; it ends only through the menu's exit item.
void StartupSequence();

}  // namespace appgen
