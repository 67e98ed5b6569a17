#pragma once
// A window on X can end without a close request: the window manager or the
// session destroys it (`xdotool windowclose`, a session's end), or the server
// itself goes away. Xlib's own answer to either is exit(1) from inside a
// drawing call; here the first ends the run as a closed window does, and
// the second as a hang-up, every open file written out, status 128 + SIGHUP.
#include <SDL.h>

namespace window {

// Watches `window`'s X connection from now on; nothing on other systems.
void WatchX(SDL_Window* window);
// The event tells that the watched window was destroyed.
bool DestroyedBy(const SDL_Event& e);
// The watched window was destroyed, or a request on it failed because it
// is gone. SDL must not destroy it again then: its hide waits for an unmap
// that never comes.
bool WindowGone();

}  // namespace window
