#pragma once
// The start of a program in a window: refuses (status 2, one line on standard
// error naming the terminal version) when no window can be opened, runs the
// program's entry routine on a fresh machine shown in the window, keeps the
// last picture until a key or the window's close, and returns the program's
// exit status.

namespace window {

// `program` is the program's name ("appgen"), the window's title. `called`
// is this binary's name as it was started ("kavren-appgen-window" once
// installed; `program`-window when not given), which its messages give, and
// whose terminal version, the name without "-window", a refusal names.
int Main(const char* program, void (*entry)(), const char* called = nullptr);

}  // namespace window
