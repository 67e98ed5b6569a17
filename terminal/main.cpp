#include "terminal/main.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "display/runtime.h"
#include "machine/machine.h"
#include "terminal/capabilities.h"
#include "terminal/signals.h"
#include "terminal/terminal_host.h"
#include "terminal/tty.h"

namespace terminal {

int Main(const char* name, void (*entry)()) {
  const int tty = OpenTerminal();
  if (tty < 0 || !::isatty(tty)) {
    std::fprintf(stderr, "%s: needs a terminal to show its screen and read keys, and has none\n", name);
    return 2;
  }
  const Capabilities caps = Detect(DescribeEnvironment());
  if (!caps.refusal.empty()) {
    std::fprintf(stderr, "%s: %s\n", name, caps.refusal.c_str());
    ::close(tty);
    return 2;
  }
  return Run(name, entry, tty, caps, nullptr);
}

int Run(const char* name, void (*entry)(), int tty, const Capabilities& caps, const RunLimits* limits) {
  InstallSignalHandlers(tty);
  machine::Machine pc;
  TerminalHost host(pc, tty, caps);
  if (limits) host.SetTimeLimit(limits->stayNs, limits->idleNs);
  int status = 0;
  std::string error;
  // Every way out passes here: the program's end, exit(), the host ending
  // the run (a hang-up) and a fault of the host.
  try {
    host.Start();
    status = dos::RunProgram(pc, host, entry);
  } catch (const dos::ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    error = e.what();
    status = 70;
  } catch (...) {
    error = "stopped by an unknown fault";
    status = 70;
  }
  try {
    host.Finish();
  } catch (const dos::ProgramExit&) {
    // The terminal went away while the last picture was being shown: the
    // run had ended, and its status stays.
  } catch (const std::exception& e) {
    if (error.empty()) error = e.what();
    status = status ? status : 70;
  }
  LeaveTerminal();  // when Finish could not: nothing when it did
  if (!error.empty()) std::fprintf(stderr, "%s: %s\n", name, error.c_str());
  ::close(tty);
  return status;
}

}  // namespace terminal
