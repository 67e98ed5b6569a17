#include "window/window_host.h"

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "display/runtime.h"
#include "display/textfile.h"
#include "window/keys.h"
#include "window/signals.h"
#include "window/x_connection.h"

namespace window {
namespace {
// The longest SDL's own event wait sleeps at once, so a signal (which that
// wait does not end) is seen soon.
constexpr std::int64_t kLongestSleepMs = 100;
}  // namespace

WindowHost::WindowHost(machine::Machine& pc, Presenter& presenter, Speaker& speaker)
    : host::RefreshHost(pc, clock_, host::StdoutIsScreen(STDOUT_FILENO)), pc_(pc), presenter_(presenter),
      speaker_(speaker), eventFd_(presenter.EventFd()) {
  presenter.WatchWindowSystem();
}

void WindowHost::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
        presenter_.Redraw();
      break;
    case SDL_KEYDOWN: {
      const KeyAction action = Translate(e.key.keysym);
      if (action.kind == KeyAction::kToggleFullScreen) {
        if (!e.key.repeat) presenter_.ToggleFullScreen();
      } else {
        Queue(action, pc_.keyboard);  // a held key repeats, as the keyboard's typematic does
      }
      lastKey_ = action;
      break;
    }
    case SDL_TEXTINPUT:
      if (!TextOfAltChord(lastKey_, e.text.text)) machine::Type(pc_.keyboard, e.text.text);
      lastKey_ = {};
      break;
    default:
      if (DestroyedBy(e)) closed_ = true;  // destroyed from outside, not asked to close
      break;
  }
}

bool WindowHost::SleepUntil(std::int64_t ns, bool stopOnKey) {
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (const int sig = EndingSignal()) {
      dos::CloseAllFiles();
      throw dos::ProgramExit{128 + sig};
    }
    if (WindowGone()) closed_ = true;
    if (closed_) {
      dos::CloseAllFiles();
      throw dos::ProgramExit{128 + SIGHUP};
    }
    if (stopOnKey && !pc_.keyboard.Empty()) return false;
    const std::int64_t left = ns == monitor::kNever ? monitor::kNever : ns - clock_.NowNs();
    if (left <= 0) return true;
    if (eventFd_ >= 0) {
      // Until the deadline, to the nanosecond, or until the window system
      // sends something, or a signal comes; the events are read above.
      pollfd p{eventFd_, POLLIN, 0};
      const timespec t = host::ToTimespec(left);
      ::ppoll(&p, 1, left == monitor::kNever ? nullptr : &t, nullptr);
      continue;
    }
    if (left >= host::kNsPerMs) {
      const std::int64_t ms = std::min(left / host::kNsPerMs, kLongestSleepMs);
      if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) Handle(e);
      continue;
    }
    // Less than a millisecond: the event wait cannot time that, the clock can.
    const timespec t = clock_.Absolute(ns);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
  }
}

void WindowHost::Linger() {
  RingPending();
  while (!pc_.keyboard.Empty()) pc_.keyboard.Pop();  // keys typed ahead were the program's
  try {
    ShowUntilKey();
  } catch (const dos::ProgramExit&) {
    // The window closed (or a signal came) after the end: the status stays the program's.
  }
}

}  // namespace window
