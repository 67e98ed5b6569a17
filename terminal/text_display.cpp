#include <algorithm>

#include "terminal/display.h"
#include "terminal/terminal_host.h"

namespace terminal {

void TextDisplay::Start() {
  TerminalHost& h = host_;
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

void TextDisplay::PresentSeen() {
  if (host_.background_) return;
  if (host_.sizeOk_) {
    if (host_.caps_.ctermFonts) host_.Send(font_.Update(host_.pc_));
    const Screen& seen = plan_.LastSeen();
    Rows rows = plan_.TakeChangedRows();
    if (view_.Follow(seen, rows)) {
      // Every row the terminal has shows another one now.
      encoder_.Invalidate();
      rows = kEveryRow;
    }
    host_.Send(encoder_.Encode(view_.Shown(seen), view_.ShownRows(rows)));
    host_.UpdateLeavingBytes();
  }
  host_.Ring();
}

void TextDisplay::BeforeWait(unsigned ms) {
  const machine::Machine& pc = host_.pc_;
  // Most waits of a fade or an effect follow a change, but many follow
  // none: the picture is only read again when the CPU wrote something.
  const bool send = seenWrites_ && *seenWrites_ == pc.Writes() ? plan_.AtWaitUnchanged(pc.ClockMs(), ms)
                                                             : plan_.AtWait(pc, ms);
  seenWrites_ = pc.Writes();
  // What the terminal shows, and its bell, must come at the moment the
  // program made them: the waits run ahead of are slept first.
  if (send || host_.core_.BellsPending()) SleepOwed();
  if (send) PresentSeen();
  else host_.Ring();
}

void TextDisplay::SleepOwed() { host_.ReadKeysUntil(host_.core_.DeadlineNs(), false); }

void TextDisplay::WaitForKey() {
  SleepOwed();
  Present();
  host_.ReadKeysUntil(monitor::kNever, true);
}

void TextDisplay::Resized(const Size& size) {
  view_.SetTerminalRows(size.rows);
  encoder_.SetTerminalSize(size.columns, size.rows);
  encoder_.Invalidate();
}

void TextDisplay::Hidden() { plan_.Sent(host_.pc_.ClockMs()); }

}  // namespace terminal
