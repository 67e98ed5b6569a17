#include "terminal/text_host.h"

#include <unistd.h>

#include <algorithm>

#include "dos/runtime.h"
#include "dos/write_all.h"
#include "monitor/refresh.h"
#include "terminal/control_codes.h"

namespace terminal {

TextHost::TextHost(machine::Machine& pc, TerminalSession& session)
    : session_(session),
      core_(pc, session.Clock()),
      pc_(pc),
      // A door's standard output is its caller's screen, wherever the board sent the process's own.
      stdoutIsScreen_(session.Profile().caps.door || host::StdoutIsScreen(STDOUT_FILENO)),
      encoder_(session.Output()),
      underlineCursor_(session.Output().underlineCursor) {
  session_.Show(*this);
}

void TextHost::Start() {
  core_.StartAfresh();
  Size size;
  if (session_.StartsBelowShell(size)) {
    // The terminal shows what it showed before the program; the picture
    // starts below it.
    encoder_.SetTerminalSize(size.columns, size.rows);
    const Capabilities& caps = session_.Profile().caps;
    std::string start = "\x1b[0m" + caps.cursorShape;
    int row = caps.startRow;
    const int column = std::min(caps.startColumn, Screen::kColumns - 1);
    if (row >= Screen::kRows) {
      // Below the picture's rows: the terminal scrolls until the cursor's
      // line is its 25th, the earlier lines above it.
      start += CursorAt(0, size.rows - 1) + std::string(static_cast<std::size_t>(row - (Screen::kRows - 1)), '\n');
      row = Screen::kRows - 1;
      encoder_.StartOver(-1, -1);
    } else {
      encoder_.StartOver(column, row);
    }
    session_.Send(start);
    pc_.SetCursorColumn(column);
    pc_.SetCursorRow(row);
    session_.UpdateLeavingBytes();
  }
  session_.DeliverStartKeys();
}

void TextHost::PresentNow() {
  plan_.Sending(pc_);
  PresentSeen();
}

void TextHost::PresentSeen(bool mayHold) {
  if (session_.InBackground()) return;
  if (session_.SizeOk()) {
    holding_ = mayHold && session_.LinkBehind();
    if (!holding_) {
      if (session_.Profile().caps.ctermFonts) session_.Send(font_.Update(pc_));
      const Screen& seen = plan_.LastSeen();
      Rows rows = plan_.TakeChangedRows();
      if (TurnBlink() && seen.cursorRow >= 0 && seen.cursorRow < Screen::kRows) rows |= Rows{1} << seen.cursorRow;
      if (view_.Follow(seen, rows)) {
        // Every row the terminal has shows another one now.
        encoder_.Invalidate();
        rows = kEveryRow;
      }
      session_.SendFrame(encoder_.Encode(view_.Shown(seen), view_.ShownRows(rows)), mayHold);
      session_.UpdateLeavingBytes();
    }
  }
  Ring();
}

void TextHost::HoldWhileBehind(const host::Core::Span& span) {
  if (!holding_) return;
  // The waits run ahead of first: the state held is the one of this wait.
  session_.ReadKeysUntil(span.fromNs, false);
  while (holding_ && core_.NowNs() < span.untilNs) {
    session_.ReadKeysUntil(std::min(span.untilNs, core_.NowNs() + kLinkLookNs), false);
    if (!session_.LinkBehind()) PresentSeen(true);
  }
}

void TextHost::SleepOwed() { session_.ReadKeysUntil(core_.DeadlineNs(), false); }

void TextHost::Delay(unsigned ms) {
  session_.HandleSignals();
  // Most waits of a fade or an effect follow a change, but many follow
  // none: the picture is only read again when the change record moved on.
  // A frame held for a slow link goes at the next wait the link allows.
  const std::uint64_t changes = pc_.Changes().Latest();
  const bool send =
      (seenChanges_ == changes ? plan_.AtWaitUnchanged(pc_.ClockMs(), ms) : plan_.AtWait(pc_, ms)) || holding_;
  seenChanges_ = changes;
  // What the terminal shows, and its bell, must come at the moment the
  // program made them: the waits run ahead of are slept first.
  if (send || core_.BellsPending()) SleepOwed();
  if (send) PresentSeen(true);
  else Ring();
  // Slept when the terminal is next sent something; with a frame held, the
  // link is watched meanwhile.
  HoldWhileBehind(core_.Wait(ms));
}

void TextHost::WaitForKey() {
  session_.HandleSignals();
  SleepOwed();
  PresentNow();
  if (underlineCursor_) BlinkUntilKey();
  else session_.ReadKeysUntil(monitor::kNever, true);
  core_.StartAfresh();  // the time spent waiting for a key is no delay of the program's
}

bool TextHost::TurnBlink() {
  if (!underlineCursor_) return false;
  const bool lit = monitor::CursorLit(monitor::RefreshAt(core_.NowNs()));
  if (lit == encoder_.CursorLit()) return false;
  encoder_.SetCursorLit(lit);
  return true;
}

void TextHost::BlinkUntilKey() {
  // The card's cursor turns every 8 refreshes; the terminal's is hidden.
  for (;;) {
    const std::int64_t turn = monitor::RefreshStartNs(monitor::NextBlinkEdge(monitor::RefreshAt(core_.NowNs())));
    if (session_.ReadKeysUntil(turn, true)) return;
    session_.HandleSignals();
    PresentNow();
  }
}

std::string TextHost::LeavingPicture() {
  if (!underlineCursor_ || !session_.SizeOk() || !encoder_.HasShown()) return {};
  // A copy of the encoder, as the terminal shows the last frame: the
  // cursor's cell drawn again, the underline not lit. Made once for many
  // frames (the blink's turns draw between), it starts from SGR 0 and
  // places the cursor itself.
  const Screen shown = view_.Shown(plan_.LastSeen());
  if (shown.cursorRow < 0 || shown.cursorRow >= Screen::kRows) return {};
  FrameEncoder leaving = encoder_;
  leaving.SetCursorLit(false);
  leaving.ForgetCell(shown.cursorColumn, shown.cursorRow);
  leaving.ForgetPen();
  return "\x1b[0m" + leaving.Encode(shown, Rows{1} << shown.cursorRow);
}

void TextHost::WriteStdout(const char* data, std::size_t size) {
  try {
    SleepOwed();
  } catch (const dos::ProgramExit&) {
    // The terminal hung up in the wait: what the program printed still goes
    // where its output goes.
    dos::WriteAll(STDOUT_FILENO, data, size);
    throw;
  }
  dos::WriteAll(STDOUT_FILENO, data, size);
}

void TextHost::Finish() {
  SleepOwed();
  session_.HandleSignals();
  PresentNow();
  session_.Leave();
}

void TextHost::Resized(const Size& size) {
  view_.SetTerminalRows(size.rows);
  encoder_.SetTerminalSize(size.columns, size.rows);
  encoder_.Invalidate();
}

void TextHost::Hidden() { plan_.Sent(pc_.ClockMs()); }

}  // namespace terminal
