#include "terminal/main.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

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
  InstallSignalHandlers(tty);
  machine::Machine pc;
  pc.logPorts = false;
  TerminalHost host(pc, tty, caps);
  host.Start();
  int status = 0;
  try {
    status = dos::RunProgram(pc, host, entry);
  } catch (const std::exception& e) {
    host.Finish();
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 70;
  }
  host.Finish();
  ::close(tty);
  return status;
}

}  // namespace terminal
