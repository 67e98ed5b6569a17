#pragma once
// The start of a program on the terminal: refuses without a controlling
// terminal, runs the program's entry routine on a fresh machine shown on the
// terminal, gives the terminal back, and returns the program's exit status.

namespace terminal {

int Main(const char* name, void (*entry)());

}  // namespace terminal
