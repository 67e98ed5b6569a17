#pragma once
// The start of a program as a bulletin board's door (door/settings.h): the
// caller's connection (the board's pty, or the telnet socket it handed over),
// the caller's own folder as the current directory, code page 437 and ANSI
// colours on the wire whatever the locale and TERM say, and the caller's
// minutes and the idle limit.
#include "cli/command_line.h"
#include "door/settings.h"

namespace terminal {

int DoorMain(const char* name, void (*entry)(), const door::Settings& settings);

// A terminal binary's main: the door options taken off the command line,
// --help and --version answered, then the program run as a door or on the
// terminal.
int Start(int argc, char** argv, const cli::Program& program, void (*entry)());

}  // namespace terminal
