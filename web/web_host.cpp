#include "web/web_host.h"

#include <cmath>

#include "web/page_bridge.h"
#include "web/page_input.h"

namespace web {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// Behind by more than this (a tab in the background, whose timers the
// browser holds back): the clock starts afresh instead of racing through the
// waits missed.
constexpr std::int64_t kLateLimitNs = 1'000 * kNsPerMs;

// The folder of the in-memory file system that stands for the program's
// current directory.
constexpr char kFolder[] = "/home/web_user";

}  // namespace

WebHost::WebHost(machine::Machine& pc) : pc_(pc), startMs_(PageNowMs()) {}

std::string WebHost::WorkingDirectory() const { return kFolder; }

std::int64_t WebHost::NowNs() const {
  return static_cast<std::int64_t>(std::llround((PageNowMs() - startMs_) * kNsPerMs));
}

void WebHost::TakeInput() {
  std::string event;
  while (PageTakeInput(event)) codesQueued_ += QueueInput(pc_.keyboard, event);
}

void WebHost::Ring() {
  if (pc_.beeps == beeps_) return;
  PageBell(pc_.beeps - beeps_);
  beeps_ = pc_.beeps;
}

void WebHost::Present(const monitor::Picture& picture) {
  PagePresent(picture.data(), picture.size());
  PageScreenText(ScreenText(pc_), pc_.cursorRow);
}

void WebHost::Status(const char* state) {
  // The text is the screen's as the program waits, even before a refresh shows it.
  PageScreenText(ScreenText(pc_), pc_.cursorRow);
  PageStatus(state, codesQueued_ - pc_.keyboard.Size());
}

bool WebHost::SleepUntil(std::int64_t ns, bool untilKey) {
  for (;;) {
    TakeInput();
    if (untilKey && !pc_.keyboard.Empty()) return false;
    if (ns != monitor::kNever && NowNs() >= ns) return true;
    PageSleepUntil(ns == monitor::kNever ? -1.0 : startMs_ + static_cast<double>(ns) / kNsPerMs, untilKey);
  }
}

void WebHost::Delay(unsigned ms) {
  TakeInput();
  Ring();
  const std::int64_t now = NowNs();
  if (now - deadlineNs_ > kLateLimitNs) deadlineNs_ = now;
  const std::int64_t from = deadlineNs_;
  deadlineNs_ += static_cast<std::int64_t>(ms) * kNsPerMs;
  monitor::ShowUntil(
      monitor_, pc_, from, deadlineNs_, [this](std::int64_t ns) { return SleepUntil(ns, false); },
      [this](const monitor::Picture& picture) { Present(picture); });
  pc_.clockMs += ms;
}

void WebHost::WaitForKey() {
  TakeInput();
  Ring();
  if (pc_.keyboard.Empty()) {
    Status("key");
    monitor::ShowUntil(
        monitor_, pc_, NowNs(), monitor::kNever, [this](std::int64_t ns) { return SleepUntil(ns, true); },
        [this](const monitor::Picture& picture) { Present(picture); });
  }
  Status("running");
  deadlineNs_ = NowNs();  // the time spent waiting for a key is no wait of the program's
}

void WebHost::FileWritten(const std::string& path) { PageOfferFile(path); }

void WebHost::Finish() {
  Ring();
  if (const monitor::Picture* picture = monitor_.Scan(pc_, monitor::FirstRefreshAtOrAfter(NowNs())))
    Present(*picture);
  Status("ended");
}

}  // namespace web
