#include "window/window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace window {
namespace {

bool failed = false;
int NoteFailure(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

// The window a property of `of` names; None when it names none.
Window NamedWindow(Display* display, Window of, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && items == 1 && data)
    named = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return named;
}

}  // namespace

bool HasWindowManager(SDL_Window* w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window root = DefaultRootWindow(display);
  // The window manager's own check window names itself. One left behind by
  // a window manager that has gone does not exist any more: asked about, the
  // server answers with an error, which is only noted here (the default
  // handler would end the program).
  XSync(display, False);
  failed = false;
  const auto before = XSetErrorHandler(NoteFailure);
  const Window named = NamedWindow(display, root, check);
  const bool found = named != None && NamedWindow(display, named, check) == named;
  XSync(display, False);
  XSetErrorHandler(before);
  return found && !failed;
}

}  // namespace window
