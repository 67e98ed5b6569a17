#pragma once
// A host that shows the card's own pixels refresh by refresh (a window, a web
// page's canvas, a terminal's pictures): the program's waits and key waits
// pass here, on the core's deadlines, and the host implements only how it
// sleeps until a moment of its clock (or a key), how a picture is shown and
// how a bell sounds. One thread: the program's.
#include <cstdint>

#include "dos/host.h"
#include "host/core.h"

namespace host {

class RefreshHost : public dos::Host {
 public:
  RefreshHost(machine::Machine& pc, const Clock& clock, bool stdoutIsScreen)
      : core_(pc, clock), stdoutIsScreen_(stdoutIsScreen) {}

  void Delay(unsigned ms) override;
  void WaitForKey() override;
  bool StdoutIsScreen() const override { return stdoutIsScreen_; }
  void WriteStdout(const char* data, std::size_t size) override;

  std::uint64_t FramesPresented() const { return core_.Monitor().FramesPresented(); }

 protected:
  // Until `ns` of the host's clock (monitor::kNever: no end), taking the keys
  // that come meanwhile; false as soon as `stopOnKey` and a key is queued. A
  // host that must end the program meanwhile throws dos::ProgramExit.
  virtual bool SleepUntil(std::int64_t ns, bool stopOnKey) = 0;
  virtual void Present(const monitor::Picture& picture) = 0;
  virtual void Ring(unsigned bells) = 0;
  // A wait over `span` of the host's clock is about to be shown (untilNs
  // monitor::kNever: a wait for a key); nothing for most hosts.
  virtual void WaitBegins(const Core::Span& span) { (void)span; }

  // The bells not rung yet, rung.
  void RingPending();
  // The picture shown, the cursor blinking, until a key is queued.
  void ShowUntilKey();

  Core core_;

 private:
  bool stdoutIsScreen_;
};

}  // namespace host
