/*
 * Carries the page's events to the machine's keyboard, and pictures, screen text, bells and status
 * back to the page. TakeInput drains the waiting events and adds to the count that Status reports
 * from. SleepUntil calls it on each turn, so keys that came during a sleep are seen before the
 * next one.
 */
#include "web/web_host.h"

#include <cmath>

#include "web/page_bridge.h"
#include "web/page_input.h"

namespace web {
namespace {

// The folder of the in-memory file system that stands for the program's
// current directory.
constexpr char kFolder[] = "/home/web_user";

}  // namespace

PageClock::PageClock() : startMs_(PageNowMs()) {}

std::int64_t PageClock::NowNs() const {
  return static_cast<std::int64_t>(std::llround((PageNowMs() - startMs_) * host::kNsPerMs));
}

WebHost::WebHost(machine::Machine& pc) : host::RefreshHost(pc, clock_, true), pc_(pc) {}

std::string WebHost::WorkingDirectory() const { return kFolder; }

void WebHost::TakeInput() {
  std::string event;
  while (PageTakeInput(event)) codesQueued_ += QueueInput(pc_.keyboard(), event);
}

void WebHost::Ring(unsigned bells) { PageBell(bells); }

void WebHost::Present(const monitor::Picture& picture) {
  frame_.Update(picture, core_.Monitor().Changed());
  PagePresent(frame_);
  PageScreenText(ScreenText(pc_), pc_.CursorRow(), pc_.CursorColumn());
}

void WebHost::Status(const char* state) {
  // The text is the screen's as the program waits, even before a refresh shows it.
  PageScreenText(ScreenText(pc_), pc_.CursorRow(), pc_.CursorColumn());
  // What has been queued less what still waits: 5 queued with 2 left reports 3.
  PageStatus(state, codesQueued_ - pc_.keyboard().Size());
}

bool WebHost::SleepUntil(std::int64_t ns, bool untilKey) {
  for (;;) {
    TakeInput();
    // Tested before the deadline, so a key wins when both have come.
    if (untilKey && !pc_.keyboard().Empty()) return false;
    if (ns != monitor::kNever && clock_.NowNs() >= ns) return true;
    // -1 stands for no deadline. Otherwise the host's nanoseconds become page milliseconds:
    // 2,000,000 after a start at 250 ms gives 252.
    PageSleepUntil(ns == monitor::kNever ? -1.0 : clock_.StartMs() + static_cast<double>(ns) / host::kNsPerMs,
                   untilKey);
  }
}

void WebHost::WaitForKey() {
  TakeInput();
  RingPending();
  if (pc_.keyboard().Empty()) {
    Status("key");
    ShowUntilKey();
  }
  Status("running");
  core_.StartAfresh();
}

void WebHost::FileWritten(const std::string& path) { PageOfferFile(path); }

void WebHost::Finish() {
  RingPending();
  if (const monitor::Picture* picture = core_.ScanNow()) Present(*picture);
  Status("ended");
}

}  // namespace web
