#include "window/main.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "host/run.h"
#include "machine/machine.h"
#include "window/presenter.h"
#include "window/signals.h"
#include "window/speaker.h"
#include "window/window_host.h"
#include "window/x_connection.h"

namespace window {

// A window destroyed from outside leaves its presenter here to the
// process's end.
Presenter* abandonedPresenter = nullptr;

int Main(const char* program, void (*entry)(), const char* called) {
  const std::string self = called ? called : std::string(program) + "-window";
  const std::string terminalVersion =
      self.ends_with("-window") ? self.substr(0, self.size() - std::strlen("-window")) : program;
  std::string error;
  std::unique_ptr<Presenter> presenter = Presenter::Open(program, error);
  if (!presenter) {
    std::fprintf(stderr, "%s: cannot open a window (%s); run %s in a terminal instead\n", self.c_str(),
                 error.c_str(), terminalVersion.c_str());
    SDL_Quit();
    return 2;
  }
  InstallSignalHandlers();
  int status = 0;
  {
    Speaker speaker;
    machine::Machine pc;
    WindowHost host(pc, *presenter, speaker);
    const host::RunEnd end = host::Run(pc, host, entry);
    if (!end.fault.empty()) std::fprintf(stderr, "%s: %s\n", self.c_str(), end.fault.c_str());
    status = end.status;
    if (!EndingSignal() && !host.Closed()) host.Linger();
  }
  if (WindowGone()) {
    // Destroyed from outside: SDL's own destruction of it (in SDL_Quit too)
    // would wait for ever; the process's end closes the connection. Kept
    // where a leak check still finds it: it is left on purpose.
    abandonedPresenter = presenter.release();
  } else {
    presenter.reset();
    SDL_Quit();
  }
  if (const int sig = EndingSignal()) RaiseAgain(sig);
  return status;
}

}  // namespace window
