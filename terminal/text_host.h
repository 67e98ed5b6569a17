#pragma once
// The host that shows the machine on the terminal as text cells, in the
// terminal's colour depth and character set (frame_encoder.h). A frame is
// sent before a wait when the pacing (pacing.h) asks for it, and a wait is
// not slept when it comes but before the next thing the program shows: a
// frame, a bell, its standard output, the wait for a key, the end. Nobody can
// tell the program ran ahead: it reads keys only when it waits for one, and
// the keys typed meanwhile are read, in order, before it gets them. A fade's
// 4-5 ms steps, of which only every other one is a frame, and a pause held
// over several waits are then each one sleep. The waits' deadlines, the late
// limit and the fresh start after a key wait are the host core's
// (host/core.h).
#include <cstdint>
#include <optional>
#include <string>

#include "host/core.h"
#include "terminal/frame_encoder.h"
#include "terminal/cterm_look.h"
#include "terminal/pacing.h"
#include "terminal/row_view.h"
#include "terminal/session.h"

namespace terminal {

class TextHost : public dos::Host, public SessionHost {
 public:
  TextHost(machine::Machine& pc, TerminalSession& session);

  void Delay(unsigned ms) override;
  void WaitForKey() override;
  bool StdoutIsScreen() const override { return stdoutIsScreen_; }
  void WriteStdout(const char* data, std::size_t size) override;

  dos::Host& AsHost() override { return *this; }
  // The picture starts below the shell's lines where the terminal said where
  // its cursor is, else on a cleared terminal.
  void Start() override;
  void Finish() override;

  void Resized(const Size& size) override;
  void Repainted() override {}
  void Hidden() override;
  void PresentNow() override;
  void Stopped(std::int64_t ns) override { core_.Stopped(ns); }
  int RowsNeeded() const override { return RowView::kShownRows; }
  int TerminalRow(int row) const override { return view_.TerminalRow(row); }
  // Where the cursor is an underlined cell, the way out draws that cell
  // again without it: the bytes change with what the CPU writes.
  std::string LeavingPicture() override;
  bool LeavesPicture() const override { return underlineCursor_; }

 private:
  // The state the frame plan last saw, as a frame (nothing while the
  // terminal is too small or not ours), then bells. With `mayHold` the frame
  // waits while the link is behind, its changed rows kept by the plan.
  void PresentSeen(bool mayHold = false);
  // With a frame held for a slow link, the wait over `span` watches the link
  // until it has caught up, then sends the state as it is.
  void HoldWhileBehind(const host::Core::Span& span);
  // Sleeps (reading keys) until the deadline the waits have run ahead to.
  void SleepOwed();
  void Ring() { session_.Ring(core_.TakeBells()); }
  // The blink's phase now, set for the next frame; true when it turned.
  bool TurnBlink();
  // A key awaited while the underlined cell blinks: the picture sent again
  // at every turn of the blink until a key comes.
  void BlinkUntilKey();

  TerminalSession& session_;
  host::Core core_;
  machine::Machine& pc_;
  bool stdoutIsScreen_;
  FrameEncoder encoder_;
  FramePlan plan_;
  bool holding_ = false;  // a frame waits for a slow link
  CtermFont font_;  // the card's font as CTerm was last sent it, where it loads fonts
  RowView view_;    // which rows a terminal of 24 shows
  // The terminal's cursor cannot be the card's: an underlined cell is, which
  // the host blinks as the card does.
  bool underlineCursor_;
  std::optional<std::uint64_t> seenChanges_;  // the machine's change count at the last wait's look
};

}  // namespace terminal
