#include <algorithm>

#include "terminal/display.h"
#include "terminal/terminal_host.h"

namespace terminal {

bool LinkBehind(TerminalHost& host, LinkQueue& link) {
  return link.Behind(host.StatusReports(), host.clock_.NowNs());
}

void SendFrame(TerminalHost& host, LinkQueue& link, const std::string& frame, bool mayAsk) {
  host.Send(frame);
  const std::string question = link.Sent(frame.size(), host.clock_.NowNs(), mayAsk);
  if (!question.empty()) host.Send(question);
}

void SettleLink(TerminalHost& host, LinkQueue& link) {
  const std::int64_t deadline = host.clock_.NowNs() + kSettleNs;
  while (link.Awaiting(host.StatusReports()) && host.clock_.NowNs() < deadline)
    host.ReadKeysUntil(std::min(deadline, host.clock_.NowNs() + kLinkLookNs), false);
}

void TextDisplay::Start() {
  TerminalHost& h = host_;
  link_ = LinkQueue(h.tty_, h.caps_.startRow >= 0);
  const Size size = SizeOf(h.tty_);
  if (size.columns < Screen::kColumns || size.rows < Screen::kRows || h.caps_.startRow < 0) {
    h.decoder_.AwaitCursorReport();  // should it come late, it is no key
    h.Repaint();
  } else {
    // The terminal shows what it showed before the program; the picture
    // starts below it.
    h.sizeOk_ = true;
    h.rows_ = size.rows;
    encoder_.SetTerminalSize(size.columns, size.rows);
    std::string start = "\x1b[0m" + h.caps_.cursorShape;
    int row = h.caps_.startRow;
    const int column = std::min(h.caps_.startColumn, Screen::kColumns - 1);
    if (row >= Screen::kRows) {
      // Below the picture's rows: the terminal scrolls until the cursor's
      // line is its 25th, the earlier lines above it.
      start += TerminalHost::CursorAt(0, size.rows - 1) +
               std::string(static_cast<std::size_t>(row - (Screen::kRows - 1)), '\n');
      row = Screen::kRows - 1;
      encoder_.StartOver(-1, -1);
    } else {
      encoder_.StartOver(column, row);
    }
    h.Send(start);
    h.pc_.SetCursorColumn(column);
    h.pc_.SetCursorRow(row);
    h.UpdateLeavingBytes();
  }
}

void TextDisplay::Present() {
  plan_.Sending(host_.pc_);
  PresentSeen();
}

void TextDisplay::PresentSeen(bool mayHold) {
  if (host_.background_) return;
  if (host_.sizeOk_) {
    holding_ = mayHold && LinkBehind(host_, link_);
    if (!holding_) {
      if (host_.caps_.ctermFonts) host_.Send(font_.Update(host_.pc_));
      const Screen& seen = plan_.LastSeen();
      Rows rows = plan_.TakeChangedRows();
      if (view_.Follow(seen, rows)) {
        // Every row the terminal has shows another one now.
        encoder_.Invalidate();
        rows = kEveryRow;
      }
      SendFrame(host_, link_, encoder_.Encode(view_.Shown(seen), view_.ShownRows(rows)), mayHold);
      host_.UpdateLeavingBytes();
    }
  }
  host_.Ring();
}

void TextDisplay::Wait(const host::Core::Span& span) {
  if (!holding_) return;
  // The waits run ahead of first: the state held is the one of this wait.
  host_.ReadKeysUntil(span.fromNs, false);
  while (holding_ && host_.clock_.NowNs() < span.untilNs) {
    host_.ReadKeysUntil(std::min(span.untilNs, host_.clock_.NowNs() + kLinkLookNs), false);
    if (!LinkBehind(host_, link_)) PresentSeen(true);
  }
}

void TextDisplay::BeforeWait(unsigned ms) {
  const machine::Machine& pc = host_.pc_;
  // Most waits of a fade or an effect follow a change, but many follow
  // none: the picture is only read again when the CPU wrote something.
  // A frame held for a slow link goes at the next wait the link allows.
  const bool send = (seenWrites_ && *seenWrites_ == pc.Writes() ? plan_.AtWaitUnchanged(pc.ClockMs(), ms)
                                                               : plan_.AtWait(pc, ms)) ||
                    holding_;
  seenWrites_ = pc.Writes();
  // What the terminal shows, and its bell, must come at the moment the
  // program made them: the waits run ahead of are slept first.
  if (send || host_.core_.BellsPending()) SleepOwed();
  if (send) PresentSeen(true);
  else host_.Ring();
}

void TextDisplay::SleepOwed() { host_.ReadKeysUntil(host_.core_.DeadlineNs(), false); }

void TextDisplay::WaitForKey() {
  SleepOwed();
  Present();
  host_.ReadKeysUntil(monitor::kNever, true);
}

void TextDisplay::Resized(const Size& size) {
  link_.Forget(host_.StatusReports());
  view_.SetTerminalRows(size.rows);
  encoder_.SetTerminalSize(size.columns, size.rows);
  encoder_.Invalidate();
}

void TextDisplay::Hidden() { plan_.Sent(host_.pc_.ClockMs()); }

}  // namespace terminal
