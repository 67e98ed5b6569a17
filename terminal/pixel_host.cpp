#include "terminal/pixel_host.h"

#include <unistd.h>

namespace terminal {

PixelHost::PixelHost(machine::Machine& pc, TerminalSession& session)
    : host::RefreshHost(pc, session.Clock(), host::StdoutIsScreen(STDOUT_FILENO)), session_(session), pc_(pc),
      output_(session.Output()),
      screen_(session.Profile().drawing.drawing, session.Profile().drawing.cellWidth,
              session.Profile().drawing.cellHeight, session.Profile().traits) {
  session_.Show(*this);
}

void PixelHost::Start() {
  core_.StartAfresh();
  session_.Repaint();
  session_.DeliverStartKeys();
}

void PixelHost::Finish() {
  session_.HandleSignals();
  PresentNow();
  session_.Leave();
}

void PixelHost::PresentNow() {
  if (const monitor::Picture* picture = core_.ScanNow()) Send(*picture);
  RingPending();
}

void PixelHost::Present(const monitor::Picture& picture) {
  Send(picture);
  RingPending();
}

void PixelHost::Send(const monitor::Picture& picture) {
  // In the background the terminal is the shell's; fg repaints it whole.
  if (session_.SizeOk() && !session_.InBackground()) {
    session_.Send(screen_.Frame(picture, core_.Monitor().Changed()));
    session_.UpdateLeavingBytes(false);
  }
}

void PixelHost::WaitBegins(const host::Core::Span& span) {
  if (session_.LeavingStale() && span.untilNs - span.fromNs >= TerminalSession::kLeavingEveryNs)
    session_.UpdateLeavingBytes();
}

void PixelHost::Resized(const Size& size) {
  screen_.SetTerminalRows(size.rows);
  int width = 0, height = 0;
  if (session_.CellPixels(width, height)) screen_.SetCellSize(width, height);
  screen_.Invalidate();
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
  return screen_.Leave() + FrameEncoder(output_).Encode(ScreenOf(pc_));
}

}  // namespace terminal
