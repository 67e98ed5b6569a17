#pragma once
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

#include "display/host.h"
#include "machine/machine.h"
#include "monitor/monitor.h"
#include "window/keys.h"
#include "window/presenter.h"
#include "window/speaker.h"

union SDL_Event;

namespace window {

class WindowHost : public dos::Host {
 public:
  WindowHost(machine::Machine& pc, Presenter& presenter, Speaker& speaker);

  void Delay(unsigned ms) override;
  void WaitForKey() override;
  bool StdoutIsScreen() const override { return stdoutIsScreen_; }
  void WriteStdout(const char* data, std::size_t size) override;

  // After the program has ended: its last picture stays (the cursor still
  // blinking, as the card goes on scanning) until a key is pressed or the
  // window is closed.
  void Linger();

  std::uint64_t FramesPresented() const { return monitor_.FramesPresented(); }
  bool Closed() const { return closed_; }

 private:
  std::int64_t Now() const;
  // Handles the window's events until `ns` on the host's clock; false as
  // soon as `stopOnKey` and a key is queued. Throws dos::ProgramExit when
  // the window is closed or an ending signal came.
  bool WaitUntil(std::int64_t ns, bool stopOnKey);
  void Handle(const SDL_Event& event);
  void Show(std::int64_t fromNs, std::int64_t untilNs, bool stopOnKey);
  void Ring();

  machine::Machine& pc_;
  Presenter& presenter_;
  Speaker& speaker_;
  monitor::Monitor monitor_;
  bool stdoutIsScreen_;
  std::int64_t startNs_;
  std::int64_t deadlineNs_ = 0;  // on the host's clock, from its start
  unsigned beeps_ = 0;
  bool closed_ = false;
  KeyAction lastKey_;  // the last key press, whose text SDL may report after it
  int eventFd_;
};

}  // namespace window
