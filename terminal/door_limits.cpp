// The terminal session in a door: the caller's minutes and the idle limit. A
// warning goes on the terminal's last row, with a bell, and stays a few
// seconds before the picture is sent whole again; the end clears the screen
// for the line that tells the caller why, closes the program's files (every
// confirmed answer is in them) and ends the run as a hang-up does.
#include <termios.h>

#include "dos/runtime.h"
#include "dos/textfile.h"
#include "door/settings.h"
#include "terminal/session.h"
#include "terminal/tty.h"

namespace terminal {
namespace {
constexpr std::int64_t kWarningShownNs = 8'000'000'000;
}  // namespace

void TerminalSession::SetTimeLimit(std::int64_t stayNs, std::int64_t idleNs) {
  limit_.emplace(clock_.NowNs(), stayNs, idleNs);
}

void TerminalSession::CheckTimeLimit(std::int64_t& waitNs) {
  if (!limit_) return;
  const std::int64_t now = clock_.NowNs();
  if (warningUntilNs_ >= 0 && now >= warningUntilNs_) {
    warningUntilNs_ = -1;
    if (sizeOk_ && !background_) {
      Resize(SizeOf(tty_));  // what the terminal shows is no longer the picture
      host_->PresentNow();
    }
  }
  const door::TimeLimit::Step step = limit_->At(now);
  using Step = door::TimeLimit::Step;
  if (step == Step::kWarnStay || step == Step::kWarnIdle) {
    Send("\x1b[0m\x1b[" + std::to_string(Screen::kRows) + ";1H\x1b[1;37;41m " + door::TimeLimit::Text(step) +
         " \x1b[0m\x1b[K\a");
    // The frames meanwhile change only the cells the program changes; then
    // the picture goes out whole.
    warningUntilNs_ = now + kWarningShownNs;
  } else if (step == Step::kEndStay || step == Step::kEndIdle) {
    limit_.reset();
    sizeOk_ = false;  // the picture is gone from the screen: nothing more is drawn
    Send("\x1b[0m\x1b[H\x1b[2J" + door::TimeLimit::Text(step) + "\r\n");
    dos::CloseAllFiles();
    throw dos::ProgramExit{door::kTimeUpStatus};
  }
  const std::int64_t next[] = {limit_->NextNs(), warningUntilNs_};
  for (std::int64_t at : next) {
    if (at < 0) continue;
    const std::int64_t left = at > now ? at - now : 0;
    if (waitNs < 0 || left < waitNs) waitNs = left;
  }
}

}  // namespace terminal
