#pragma once
// web/: the host on a web page (emscripten), a host::RefreshHost. It
// includes host/, monitor/, dos/, machine/ and render/; only its mains
// include a program, and no other host is included.
//
// The host of a program on a web page. The program runs on the page's own
// thread; each wait and each key read gives the browser its event loop back
// (through Asyncify) until the wait's deadline or a key. Meanwhile the card
// is shown as a monitor shows it: the refreshes that fall within a state's
// span present its picture on the canvas when it differs from the last one,
// and the cursor blinks on the card's frame counter while a key is awaited.
// Only the cells that changed are put on the canvas, from dots the page reads
// in the program's memory; between changes the page does nothing.
// Waits run against one absolute deadline on the page's clock, so drawing
// and the browser's timer delays come out of the next wait and a run lasts
// the sum of its waits. A page has no standard output but its screen; the files
// live in the page's in-memory file system and each one closed whole is
// offered as a download.
#include <cstdint>
#include <string>

#include "host/refresh_host.h"
#include "machine/machine.h"
#include "web/canvas_frame.h"

namespace web {

// The page's monotonic clock (performance.now()), from the host's start.
class PageClock : public host::Clock {
 public:
  PageClock();
  std::int64_t NowNs() const override;
  double StartMs() const { return startMs_; }

 private:
  double startMs_;
};

class WebHost : public host::RefreshHost {
 public:
  explicit WebHost(machine::Machine& pc);

  void WaitForKey() override;
  std::string WorkingDirectory() const override;
  void FileWritten(const std::string& path) override;

  // The program has ended: its last picture goes to the canvas and stays.
  void Finish();
  // performance.now() when this run's clock started.
  double ClockStartMs() const { return clock_.StartMs(); }

 private:
  bool SleepUntil(std::int64_t ns, bool stopOnKey) override;
  void Present(const monitor::Picture& picture) override;
  void Ring(unsigned bells) override;
  void TakeInput();
  void Status(const char* state);

  PageClock clock_;
  machine::Machine& pc_;
  std::uint64_t codesQueued_ = 0;
  CanvasFrame frame_;
};

}  // namespace web
