#pragma once
// The host that shows the card's own pixels on the terminal, over the 80x25
// cells at its top left, or scaled to fit a smaller terminal whose cell size
// is known (pixels/pixel_screen.h): a refresh host like the
// window's, each wait shown refresh by refresh as the card's monitor shows it
// (host::RefreshHost), its sleep the session's key reading, its picture the
// pixel screen's, its bell BEL. Every way out leaves the text picture of the
// same moment, made again at most every 250 ms while the pictures change and
// always before a key wait, a long wait and the end; in a terminal of 80x24
// its 24 rows that hold the cursor (row_view.h), in a smaller one none.
//
// The end of a wait is not slept when it comes but with the next sleep, as
// the text host does: the next wait's first picture is shown at its own
// refresh, and its bell, standard output, a key wait and the end sleep out
// the deadline first. A fade's step changes the picture once per wait, so
// this halves the process's wakes.
#include <cstdint>
#include <string>

#include "host/refresh_host.h"
#include "terminal/frame_encoder.h"
#include "terminal/pixels/pixel_screen.h"
#include "terminal/row_view.h"
#include "terminal/session.h"

namespace terminal {

class PixelHost : public host::RefreshHost, public SessionHost {
 public:
  PixelHost(machine::Machine& pc, TerminalSession& session);

  dos::Host& AsHost() override { return *this; }
  void Start() override;
  void Finish() override;

  void Resized(const Size& size) override;
  void Repainted() override;
  void Hidden() override;
  void PresentNow() override;
  void Stopped(std::int64_t ns) override {
    core_.Stopped(ns);
    if (owedNs_ != 0) owedNs_ += ns;
  }
  std::string LeavingPicture() override;
  bool LeavesPicture() const override { return true; }
  bool Fits(const Size& size) const override;
  int TerminalRow(int row) const override;

 private:
  // Until `ns`, reading keys, sending the picture held for a slow link once
  // the link has caught up.
  bool SleepUntil(std::int64_t ns, bool stopOnKey) override;
  // A picture of a wait of the program's may be held while the link is
  // behind; one of a key wait goes out whatever the link.
  void Present(const monitor::Picture& picture) override {
    Send(picture, !forKey_);
    RingPending();
  }
  void Ring(unsigned bells) override {
    SleepOwed();
    session_.Ring(bells);
  }
  void WriteStdout(const char* data, std::size_t size) override;
  // The end of the wait run ahead of, slept.
  void SleepOwed();
  void WaitBegins(const host::Core::Span& span) override;
  // With `mayHold` the picture waits while the link is behind; the cells it
  // changed go with the next one sent.
  void Send(const monitor::Picture& picture, bool mayHold = false);

  TerminalSession& session_;
  machine::Machine& pc_;
  TerminalOutput output_;  // for the text picture left behind
  PixelScreen screen_;
  HeldCells held_;
  bool forKey_ = false;  // the wait under way is a key wait
  std::int64_t owedNs_ = 0;  // the end of a wait not slept yet, 0 for none
  bool cellKnown_;       // the terminal told its cell's size
  Size size_;            // the terminal's, as last told
  RowView view_;         // the rows of the text picture left in a terminal of 24
};

}  // namespace terminal
