#pragma once
// The start of a program in a window: refuses (status 2, one line on standard
// error naming the terminal version) when no window can be opened, runs the
// program's entry routine on a fresh machine shown in the window, keeps the
// last picture until a key or the window's close, and returns the program's
// exit status.

namespace window {

// `program` is the program's name ("appgen"): the window's title and the
// terminal version named as the alternative; this binary is `program`-window.
int Main(const char* program, void (*entry)());

}  // namespace window
