#pragma once
// The start of a program on the terminal: refuses without a controlling
// terminal, runs the program's entry routine on a fresh machine shown on the
// terminal, gives the terminal back, and returns the program's exit status.

namespace terminal {

struct Capabilities;
struct Description;

int Main(const char* name, void (*entry)());

// The run itself, on `tty` (closed at the end), in surroundings `env`,
// described by `said` before the start-up round; in a door with the caller's
// time and the idle limit (door_main.h).
struct RunLimits {
  long long stayNs, idleNs;  // -1: none
};
int Run(const char* name, void (*entry)(), int tty, const Description& env, const Capabilities& said,
        const RunLimits* limits);

}  // namespace terminal
