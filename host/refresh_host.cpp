/*
 * Carries the program's waits to the core, with sleeping, showing and ringing left to the derived
 * host. Both kinds of wait ring pending bells first, then announce their span through WaitBegins,
 * then show refreshes.
 */
#include "host/refresh_host.h"

#include <unistd.h>

#include "dos/write_all.h"

namespace host {

void RefreshHost::RingPending() {
  if (const unsigned bells = core_.TakeBells()) Ring(bells);
}

void RefreshHost::Delay(unsigned ms) {
  RingPending();
  const Core::Span span = core_.Wait(ms);
  WaitBegins(span);
  // false: a key arriving during a delay stays queued and does not shorten it. ShowUntilKey passes
  // true, which is what ends its endless span.
  core_.ShowUntil(
      span.fromNs, span.untilNs, [this](std::int64_t ns) { return SleepUntil(ns, false); },
      [this](const monitor::Picture& picture) { Present(picture); });
}

void RefreshHost::ShowUntilKey() {
  core_.ShowUntil(
      core_.NowNs(), monitor::kNever, [this](std::int64_t ns) { return SleepUntil(ns, true); },
      [this](const monitor::Picture& picture) { Present(picture); });
}

void RefreshHost::WaitForKey() {
  RingPending();
  WaitBegins({core_.NowNs(), monitor::kNever});
  ShowUntilKey();
  core_.StartAfresh();  // the time spent waiting for a key is no wait of the program's
}

void RefreshHost::WriteStdout(const char* data, std::size_t size) { dos::WriteAll(STDOUT_FILENO, data, size); }

}  // namespace host
