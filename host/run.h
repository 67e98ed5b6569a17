#pragma once
// How every host runs a program and how a run ends: the program's own exit
// status, or the host's end of it from inside a wait (a hang-up, a closed
// window, an ending signal: 128 + the signal, as a shell reports a process
// killed by it), or a fault of the program or the host (status 70, the
// software error of sysexits.h, and its text). Whatever the end, RunProgram
// has flushed standard output and written out and closed every open file.
#include <functional>
#include <string>

#include "dos/host.h"
#include "machine/machine.h"

namespace host {

struct RunEnd {
  int status = 0;
  std::string fault;  // empty unless the run ended by a fault
};

// `run` readies the host and runs the program (dos::RunProgram), giving its
// status; a fault or an end anywhere in it ends the run the same way.
RunEnd Run(const std::function<int()>& run);
// The same for a host that is ready.
RunEnd Run(machine::Machine& pc, dos::Host& host, void (*entry)());

// Ends the program from inside one of its waits as `signal` would.
[[noreturn]] void EndRun(int signal);

}  // namespace host
