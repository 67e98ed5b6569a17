#pragma once
// The host of a program on a web page. The program runs on the page's own
// thread; each wait and each key read gives the browser its event loop back
// (through Asyncify) until the wait's deadline or a key. Meanwhile the card
// is shown as a monitor shows it: the refreshes that fall within a state's
// span present its picture on the canvas when it differs from the last one,
// and the cursor blinks on the card's frame counter while a key is awaited.
// Waits run against one absolute deadline on the page's clock, so drawing
// and the browser's timer delays come out of the next wait and a run lasts
// the sum of its waits. Standard output is the screen, as on DOS; the files
// live in the page's in-memory file system and each one closed whole is
// offered as a download.
#include <cstdint>
#include <string>

#include "display/host.h"
#include "machine/machine.h"
#include "monitor/monitor.h"

namespace web {

class WebHost : public dos::Host {
 public:
  explicit WebHost(machine::Machine& pc);

  void Delay(unsigned ms) override;
  void WaitForKey() override;
  bool StdoutIsScreen() const override { return true; }
  void WriteStdout(const char*, std::size_t) override {}
  std::string WorkingDirectory() const override;
  void FileWritten(const std::string& path) override;

  // The program has ended: its last picture goes to the canvas and stays.
  void Finish();

 private:
  std::int64_t NowNs() const;
  // Sleeps until `ns` of the host's clock; with `untilKey`, returns false as
  // soon as a key is queued instead.
  bool SleepUntil(std::int64_t ns, bool untilKey);
  void TakeInput();
  void Ring();
  void Present(const monitor::Picture& picture);
  void Status(const char* state);

  machine::Machine& pc_;
  monitor::Monitor monitor_;
  double startMs_;
  std::int64_t deadlineNs_ = 0;
  unsigned beeps_ = 0;
  std::uint64_t codesQueued_ = 0;
};

}  // namespace web
