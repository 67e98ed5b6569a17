#include "window/window_host.h"

#include <SDL.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "display/runtime.h"
#include "display/textfile.h"
#include "window/keys.h"
#include "window/signals.h"

namespace window {
namespace {
constexpr std::int64_t kMsNs = 1'000'000;
constexpr std::int64_t kLateLimitNs = 100 * kMsNs;  // behind by more (a stall): the clock starts afresh
// The longest SDL's own event wait sleeps at once, so a signal (which that
// wait does not end) is seen soon.
constexpr std::int64_t kLongestSleepMs = 100;

std::int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * monitor::kNsPerSecond + t.tv_nsec;
}

// Standard output is the screen unless it was sent to a file or a pipe.
bool StdoutToScreen() {
  struct stat st{};
  if (::fstat(STDOUT_FILENO, &st) != 0) return true;
  return !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode);
}
}  // namespace

WindowHost::WindowHost(machine::Machine& pc, Presenter& presenter, Speaker& speaker)
    : pc_(pc), presenter_(presenter), speaker_(speaker), stdoutIsScreen_(StdoutToScreen()),
      startNs_(MonotonicNs()), eventFd_(presenter.EventFd()) {}

std::int64_t WindowHost::Now() const { return MonotonicNs() - startNs_; }

void WindowHost::WriteStdout(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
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
      break;
  }
}

bool WindowHost::WaitUntil(std::int64_t ns, bool stopOnKey) {
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (const int sig = EndingSignal()) {
      dos::CloseAllFiles();
      throw dos::ProgramExit{128 + sig};
    }
    if (closed_) {
      dos::CloseAllFiles();
      throw dos::ProgramExit{128 + SIGHUP};
    }
    if (stopOnKey && !pc_.keyboard.Empty()) return false;
    const std::int64_t left = ns == monitor::kNever ? monitor::kNever : ns - Now();
    if (left <= 0) return true;
    if (eventFd_ >= 0) {
      // Until the deadline, to the nanosecond, or until the window system
      // sends something, or a signal comes; the events are read above.
      pollfd p{eventFd_, POLLIN, 0};
      const timespec t{static_cast<time_t>(left / monitor::kNsPerSecond), static_cast<long>(left % monitor::kNsPerSecond)};
      ::ppoll(&p, 1, left == monitor::kNever ? nullptr : &t, nullptr);
      continue;
    }
    if (left >= kMsNs) {
      const std::int64_t ms = std::min(left / kMsNs, kLongestSleepMs);
      if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) Handle(e);
      continue;
    }
    // Less than a millisecond: the event wait cannot time that, the clock can.
    const std::int64_t at = startNs_ + ns;
    const timespec t{static_cast<time_t>(at / monitor::kNsPerSecond), static_cast<long>(at % monitor::kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
  }
}

void WindowHost::Show(std::int64_t fromNs, std::int64_t untilNs, bool stopOnKey) {
  monitor::ShowUntil(
      monitor_, pc_, fromNs, untilNs, [&](std::int64_t ns) { return WaitUntil(ns, stopOnKey); },
      [&](const monitor::Picture& picture) { presenter_.Show(picture); });
}

void WindowHost::Ring() {
  if (pc_.beeps == beeps_) return;
  beeps_ = pc_.beeps;
  speaker_.Beep();
}

void WindowHost::Delay(unsigned ms) {
  Ring();
  // The deadline runs on from the last one, not from now: what drawing took
  // is taken off this wait.
  if (Now() - deadlineNs_ > kLateLimitNs) deadlineNs_ = Now();
  const std::int64_t from = deadlineNs_;
  deadlineNs_ += static_cast<std::int64_t>(ms) * kMsNs;
  pc_.clockMs += ms;
  Show(from, deadlineNs_, false);
}

void WindowHost::WaitForKey() {
  Ring();
  Show(Now(), monitor::kNever, true);
  deadlineNs_ = Now();  // the time spent waiting for a key is no delay of the program's
}

void WindowHost::Linger() {
  Ring();
  while (!pc_.keyboard.Empty()) pc_.keyboard.Pop();  // keys typed ahead were the program's
  try {
    Show(Now(), monitor::kNever, true);
  } catch (const dos::ProgramExit&) {
    // The window closed (or a signal came) after the end: the status stays the program's.
  }
}

}  // namespace window
