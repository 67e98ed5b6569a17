#pragma once
// The start of a program on the terminal: refuses without a controlling
// terminal, runs the program's entry routine on a fresh machine shown on the
// terminal, gives the terminal back, and returns the program's exit status.

namespace terminal {

struct Capabilities;

int Main(const char* name, void (*entry)());

// The run itself, on `tty` (closed at the end) described by `caps`; in a
// door with the caller's time and the idle limit (door_main.h).
struct RunLimits {
  long long stayNs, idleNs;  // -1: none
};
int Run(const char* name, void (*entry)(), int tty, const Capabilities& caps, const RunLimits* limits);

}  // namespace terminal
