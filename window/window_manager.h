#pragma once
// Whether a window manager looks after the window. Full screen is something
// a program asks of the window manager (EWMH's _NET_WM_STATE_FULLSCREEN);
// on a bare X server (a kiosk) nobody answers, and SDL takes its window for
// the screen's size while the X window keeps its own.
#include <SDL_video.h>

namespace window {

// True on Wayland (the compositor is the window manager) and on an X server
// whose root window names a running EWMH window manager
// (_NET_SUPPORTING_WM_CHECK).
bool HasWindowManager(SDL_Window* window);

}  // namespace window
