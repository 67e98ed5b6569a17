#include "window/main.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <string>

#include "display/runtime.h"
#include "machine/machine.h"
#include "window/presenter.h"
#include "window/signals.h"
#include "window/speaker.h"
#include "window/window_host.h"

namespace window {

int Main(const char* program, void (*entry)()) {
  std::string error;
  std::unique_ptr<Presenter> presenter = Presenter::Open(program, error);
  if (!presenter) {
    std::fprintf(stderr, "%s-window: cannot open a window (%s); run %s in a terminal instead\n", program,
                 error.c_str(), program);
    SDL_Quit();
    return 2;
  }
  InstallSignalHandlers();
  int status = 0;
  {
    Speaker speaker;
    machine::Machine pc;
    WindowHost host(pc, *presenter, speaker);
    try {
      status = dos::RunProgram(pc, host, entry);
    } catch (const dos::ProgramExit& e) {
      status = e.status;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s-window: %s\n", program, e.what());
      status = 70;
    } catch (...) {
      std::fprintf(stderr, "%s-window: stopped by an unknown fault\n", program);
      status = 70;
    }
    if (!EndingSignal() && !host.Closed()) host.Linger();
  }
  presenter.reset();
  SDL_Quit();
  if (const int sig = EndingSignal()) RaiseAgain(sig);
  return status;
}

}  // namespace window
