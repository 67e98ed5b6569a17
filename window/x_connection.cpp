#include "window/x_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "display/textfile.h"

namespace window {
namespace {

Window watched = 0;
volatile std::sig_atomic_t gone = 0;
XErrorHandler before = nullptr;

// A drawing request that reached the server after the window was destroyed
// fails there; it is the window's end, not a fault of the program's.
int OnError(Display* display, XErrorEvent* e) {
  if (e->resourceid == watched && (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    gone = 1;
    return 0;
  }
  return before ? before(display, e) : 0;
}

// Xlib ends the process when this returns: the files go out whole first,
// and the status is a hang-up's, as nobody is left to see or type.
int OnConnectionLost(Display*) {
  dos::CloseAllFiles();
  std::fflush(stdout);
  ::_exit(128 + SIGHUP);
}

}  // namespace

void WatchX(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watched = info.info.x11.window;
  before = XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnConnectionLost);
  // SDL passes on no DestroyNotify of its own: the raw events carry it.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool DestroyedBy(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || x.xdestroywindow.window != watched) return false;
  gone = 1;
  return true;
}

bool WindowGone() { return gone != 0; }


}  // namespace window
