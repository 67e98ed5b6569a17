#include "terminal/main.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "dos/runtime.h"
#include "host/run.h"
#include "machine/machine.h"
#include "terminal/capabilities.h"
#include "terminal/pixel_host.h"
#include "terminal/session.h"
#include "terminal/signals.h"
#include "terminal/text_host.h"
#include "terminal/tty.h"

namespace terminal {
namespace {

// The host the profile's drawing asks for: text cells, or the card's pixels.
std::unique_ptr<SessionHost> HostFor(machine::Machine& pc, TerminalSession& session) {
  if (session.Profile().drawing.drawing == Drawing::kText) return std::make_unique<TextHost>(pc, session);
  return std::make_unique<PixelHost>(pc, session);
}

}  // namespace

int Main(const char* name, void (*entry)()) {
  const int tty = OpenTerminal();
  if (tty < 0 || !::isatty(tty)) {
    std::fprintf(stderr, "%s: needs a terminal to show its screen and read keys, and has none\n", name);
    return 2;
  }
  const Description env = DescribeEnvironment();
  const Capabilities said = Describe(env, ReadTerminfo(env.term));
  if (!said.refusal.empty()) {
    std::fprintf(stderr, "%s: %s\n", name, said.refusal.c_str());
    ::close(tty);
    return 2;
  }
  return Run(name, entry, tty, env, said, nullptr);
}

int Run(const char* name, void (*entry)(), int tty, const Description& env, const Capabilities& said,
        const RunLimits* limits) {
  InstallSignalHandlers(tty);
  machine::Machine pc;
  TerminalSession session(pc, tty, env, said);
  if (limits) session.SetTimeLimit(limits->stayNs, limits->idleNs);
  std::unique_ptr<SessionHost> host;
  // Every way out passes here: the program's end, exit(), the host ending
  // the run (a hang-up) and a fault of the host.
  const host::RunEnd end = host::Run([&] {
    session.Open();
    host = HostFor(pc, session);
    host->Start();
    return dos::RunProgram(pc, host->AsHost(), entry);
  });
  int status = end.status;
  std::string error = end.fault;
  try {
    if (host) host->Finish();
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
