#pragma once
// window/: the host in a desktop window (SDL2), a host::RefreshHost. It
// includes host/, monitor/, dos/, machine/, render/ and cli/; only its
// mains include a program, and no other host is included.
//
// The host of a program in a desktop window: the card is shown as a monitor
// shows it, refresh by refresh at 70 Hz (monitor/), keys typed in the window
// come in during the program's waits, and waits pass on the monotonic clock
// against one absolute deadline, so the time spent drawing comes out of the
// wait that follows and a run lasts exactly its waits. Between refreshes that
// can change the picture the host sleeps in the window system's event wait.
//
// Closing the window ends the program as a hang-up ends it on a terminal
// (every open file written out and closed, status 128 + SIGHUP); an ending
// signal ends it the same way.
#include <cstdint>

#include "host/clock.h"
#include "host/refresh_host.h"
#include "machine/machine.h"
#include "window/keys.h"
#include "window/presenter.h"
#include "window/speaker.h"

union SDL_Event;

namespace window {

class WindowHost : public host::RefreshHost {
 public:
  WindowHost(machine::Machine& pc, Presenter& presenter, Speaker& speaker);

  // After the program has ended: its last picture stays (the cursor still
  // blinking, as the card goes on scanning) until a key is pressed or the
  // window is closed.
  void Linger();

  bool Closed() const { return closed_; }

 private:
  // Handles the window's events until `ns` on the host's clock; false as
  // soon as `stopOnKey` and a key is queued. Throws dos::ProgramExit when
  // the window is closed or an ending signal came.
  bool SleepUntil(std::int64_t ns, bool stopOnKey) override;
  void Present(const monitor::Picture& picture) override { presenter_.Show(picture, core_.Monitor().Changed()); }
  void Ring(unsigned) override { speaker_.Beep(); }
  void Handle(const SDL_Event& event);

  host::MonotonicClock clock_;
  machine::Machine& pc_;
  Presenter& presenter_;
  Speaker& speaker_;
  bool closed_ = false;
  KeyAction lastKey_;  // the last key press, whose text SDL may report after it
  int eventFd_;
};

}  // namespace window
