#include "terminal/pixel_host.h"

#include <unistd.h>

#include <algorithm>

#include "dos/runtime.h"

namespace terminal {

PixelHost::PixelHost(machine::Machine& pc, TerminalSession& session)
    : host::RefreshHost(pc, session.Clock(), host::StdoutIsScreen(STDOUT_FILENO)), session_(session), pc_(pc),
      output_(session.Output()),
      screen_(session.Profile().drawing.drawing, session.Profile().drawing.cellWidth,
              session.Profile().drawing.cellHeight, session.Profile().traits),
      cellKnown_(session.Profile().drawing.cellKnown) {
  session_.Show(*this);
}

void PixelHost::Start() {
  core_.StartAfresh();
  session_.Repaint();
  session_.DeliverStartKeys();
}

void PixelHost::Finish() {
  SleepOwed();
  session_.HandleSignals();
  PresentNow();
  session_.Leave();
}

void PixelHost::PresentNow() {
  if (const monitor::Picture* picture = core_.ScanNow()) Send(*picture);
  else if (held_.Any()) Send(core_.Monitor().Shown());
  RingPending();
}

void PixelHost::Send(const monitor::Picture& picture, bool mayHold) {
  // In the background the terminal is the shell's; fg repaints it whole.
  if (session_.SizeOk() && !session_.InBackground()) {
    const std::vector<render::Rect>& changed = core_.Monitor().Changed();
    if (mayHold && session_.LinkBehind()) {
      held_.Add(changed);
    } else {
      if (held_.Any()) {
        held_.Add(changed);
        session_.SendFrame(screen_.Frame(picture, held_.Take()), mayHold);
      } else {
        session_.SendFrame(screen_.Frame(picture, changed), mayHold);
      }
      session_.UpdateLeavingBytes(false);
    }
  }
}

bool PixelHost::SleepUntil(std::int64_t ns, bool stopOnKey) {
  // The end of the program's wait, nothing held for the link: slept later.
  if (!stopOnKey && ns == core_.DeadlineNs() && !held_.Any() && !session_.Unsent()) {
    owedNs_ = ns;
    return true;
  }
  owedNs_ = 0;  // this sleep goes past it
  while (held_.Any() && core_.NowNs() < ns) {
    if (session_.ReadKeysUntil(std::min(ns, core_.NowNs() + kLinkLookNs), stopOnKey)) return false;
    if (!session_.LinkBehind()) Send(core_.Monitor().Shown(), true);
  }
  return !session_.ReadKeysUntil(ns, stopOnKey);
}

void PixelHost::SleepOwed() {
  const std::int64_t ns = owedNs_;
  owedNs_ = 0;
  if (ns != 0) session_.ReadKeysUntil(ns, false);
}

void PixelHost::WriteStdout(const char* data, std::size_t size) {
  try {
    SleepOwed();
  } catch (const dos::ProgramExit&) {
    // The terminal hung up in the wait: what the program printed still goes
    // where its output goes.
    host::RefreshHost::WriteStdout(data, size);
    throw;
  }
  host::RefreshHost::WriteStdout(data, size);
}

void PixelHost::WaitBegins(const host::Core::Span& span) {
  forKey_ = span.untilNs == monitor::kNever;
  if (forKey_) SleepOwed();
  if (session_.LeavingStale() && span.untilNs - span.fromNs >= TerminalSession::kLeavingEveryNs)
    session_.UpdateLeavingBytes();
}

void PixelHost::Resized(const Size& size) {
  size_ = size;
  view_.SetTerminalRows(size.rows);
  screen_.SetTerminalSize(size.columns, size.rows);
  int width = 0, height = 0;
  if (session_.CellPixels(width, height)) {
    screen_.SetCellSize(width, height);
    cellKnown_ = true;
  }
  screen_.Invalidate();
}

bool PixelHost::Fits(const Size& size) const {
  // Fewer cells take the picture scaled to them, where their pixels are known.
  if (size.columns >= Screen::kColumns && size.rows >= Screen::kRows) return true;
  return cellKnown_ && screen_.PictureWidth() > 0;
}

int PixelHost::TerminalRow(int row) const {
  if (size_.columns >= Screen::kColumns && size_.rows >= RowView::kShownRows) return view_.TerminalRow(row);
  return 0;
}

void PixelHost::Repainted() {
  session_.Send(screen_.Enter());
  if (!core_.Monitor().Shown().empty()) Send(core_.Monitor().Shown());
}

void PixelHost::Hidden() { session_.Send(screen_.Leave()); }

std::string PixelHost::LeavingPicture() {
  // The pictures give way to the text picture of the same moment, which
  // stays readable once the program has ended.
  if (!session_.SizeOk()) return {};
  if (size_.columns < Screen::kColumns || size_.rows < RowView::kShownRows) return screen_.Leave() + "\x1b[H\x1b[2J";
  const Screen screen = ScreenOf(pc_);
  view_.Follow(screen, 0);
  FrameEncoder encoder(output_);
  encoder.SetTerminalSize(size_.columns, size_.rows);
  return screen_.Leave() + encoder.Encode(view_.Shown(screen));
}

}  // namespace terminal
