#pragma once
// dos/: the DOS C runtime (namespace dos) the programs are written
// against, on the machine: the console (clrscr, gotoxy, cprintf, getch,
// delay), standard output, text files, screen and font images, the program's
// start and end, and the host interface (host.h) a program's waits and keys
// go through. It includes machine/ and render/; the programs (tpal/,
// appgen/, loader/) and the hosts include it, and it knows no host.
//
// The running program's surroundings: the machine it drives, its host, and the
// console's own state. The C runtime's start-up work is done here too: zeroing
// the program's static state (what a DOS loader's cleared data segment gave),
// and on exit flushing standard output and every open file.
#include <cstdint>
#include <functional>
#include <string>

#include "dos/host.h"
#include "machine/machine.h"

namespace dos {

struct Runtime {
  machine::Machine& pc;
  Host& host;
  std::uint8_t attribute = 0x07;  // the console's current text attribute
};

Runtime& Current();

// Registers a routine that puts a part's static state back to its value at
// program start; every RunProgram calls all of them before the entry routine.
void AtProgramStart(void (*reset)());

// Runs a program's entry routine on this machine and host, as DOS started a
// program; returns its exit status (0 when the routine returns).
int RunProgram(machine::Machine& pc, Host& host, const std::function<void()>& entry);

// A file name as the program gives it, taken in the host's working directory
// unless it is already a full path.
std::string PathOf(const char* name);

// Tells the running program's host that a file it wrote is closed and whole;
// nothing when no program runs.
void NotifyFileWritten(const std::string& path);

// exit(): flushes standard output and open files, ends the program.
[[noreturn]] void exit(int status);

// Thrown by exit() and caught by RunProgram; a host that must end a program
// from inside a wait (no keys left in a test, a hang-up) throws it too.
struct ProgramExit {
  int status;
};

}  // namespace dos
