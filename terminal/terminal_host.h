#pragma once
// The host of a program on a real terminal: frames of the machine's screen
// go out before its waits and key reads, keys typed come in during them, and
// waits pass on the monotonic clock against one absolute deadline, so the time
// spent drawing comes out of the wait that follows and a run lasts exactly
// its waits.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/host.h"
#include "door/time_limit.h"
#include "host/clock.h"
#include "host/core.h"
#include "machine/machine.h"
#include "terminal/capabilities.h"
#include "terminal/display.h"
#include "terminal/frame_encoder.h"
#include "terminal/key_decoder.h"
#include "terminal/pixels/probe.h"

namespace terminal {

class TerminalHost : public dos::Host {
 public:
  TerminalHost(machine::Machine& pc, int tty, const Capabilities& caps);

  void Delay(unsigned ms) override;
  void WaitForKey() override;
  bool StdoutIsScreen() const override { return stdoutIsScreen_; }
  void WriteStdout(const char* data, std::size_t size) override;

  // Asks the terminal where its cursor is and starts the machine's cursor
  // there, below what the terminal shows already (with no answer: a cleared
  // terminal and the top left); or shows the size notice.
  void Start();
  // The last frame, then the terminal given back with its prompt after the
  // screen.
  void Finish();
  // In a door: the caller's time and the idle limit, from now (door_limits.cpp);
  // door::TimeLimit::kNoLimit for none.
  void SetTimeLimit(std::int64_t stayNs, std::int64_t idleNs);

 private:
  friend class TextDisplay;
  friend class PixelDisplay;
  friend bool LinkBehind(TerminalHost& host, LinkQueue& link);
  friend void SendFrame(TerminalHost& host, LinkQueue& link, const std::string& frame, bool mayAsk);
  friend void SettleLink(TerminalHost& host, LinkQueue& link);

  static constexpr int kCursorAnswerMs = 500;  // a terminal answers at once; a slow link may take a while
  static std::string CursorAt(int column, int row);
  static TerminalOutput OutputFor(const Capabilities& caps);

  void Present() { display_->Present(); }
  void Repaint();
  void HandleSignals();
  void Ring();
  // Waits for input until `deadlineNs` of the host's clock (monitor::kNever:
  // no end) and queues the keys read; with `stopOnKey` it returns true as
  // soon as the keyboard holds a key.
  bool ReadKeysUntil(std::int64_t deadlineNs, bool stopOnKey);
  void Read();
  // The terminal's status reports read so far (a slow link's watch).
  std::uint64_t StatusReports() const { return replies_ ? replies_->Answers().statusReports : 0; }
  bool InputPending() const { return decoder_.Pending() || (replies_ && replies_->Pending()); }

  // The start-up round and the display the run gets (pixel_display.cpp):
  // where the cursor is, what the terminal is, and text unless the setting
  // and the terminal's answers give pixels.
  std::unique_ptr<Display> ChooseDisplay();
  // A KAVREN_GRAPHICS value not understood is told on standard error: at
  // once when that is not the terminal, else once the terminal is given
  // back, where the first picture would have wiped it.
  void TellSettingWarning();
  void Send(const std::string& bytes);
  // Over pixels, while the picture changes, they are made again at most
  // every kLeavingEveryNs; `now` makes them for the machine as it is (a key
  // wait, a long wait, the end).
  void UpdateLeavingBytes(bool now = true);
  // Sleeps (reading keys) until the deadline the waits run ahead of have set.
  void SleepOwed() { display_->SleepOwed(); }
  void TakeKeys(const char* data, std::size_t size);
  void ReadAll();  // everything the terminal has for us now
  // Warns the caller, or ends the run as a hang-up does, when the door's time
  // says so; caps `waitNs` (-1: endless) at the next moment it will.
  void CheckTimeLimit(std::int64_t& waitNs);
  void Deliver();  // the codes decoded to the keyboard
  bool InForeground() const;

  host::MonotonicClock clock_;
  host::Core core_;
  machine::Machine& pc_;
  int tty_;
  Capabilities caps_;
  bool stdoutIsScreen_;
  bool sizeOk_ = false;
  bool inputSignalled_ = false;  // input raises SIGIO (SignalInput)
  bool noticeShown_ = false;  // the size notice is what the terminal shows
  bool background_ = false;   // continued in the background: the shell has the terminal
  int rows_ = Screen::kRows;  // the terminal's height
  KeyDecoder decoder_;
  std::int64_t escapeDeadlineNs_ = 0;
  bool stringHeld_ = false;      // a control string has been held since
  std::int64_t stringSinceNs_ = 0;
  std::vector<std::uint8_t> codes_;
  std::string startKeys_;  // typed while the start-up round was out

  std::unique_ptr<Display> display_;
  std::optional<door::TimeLimit> limit_;
  std::int64_t warningUntilNs_ = -1;  // a warning covers the last row until then
  std::optional<ReplySorter> replies_;  // once asked, the terminal's answers are no keys
  std::string settingWarning_;
  // What the leaving bytes were last made for.
  struct LeavingKey {
    bool sizeOk;
    int rows, cursorColumn, cursorRow;
    std::uint64_t writes;  // the machine's write count, when they hold the picture
    bool operator==(const LeavingKey&) const = default;
  };
  std::optional<LeavingKey> leavingMadeFor_;
  std::int64_t leavingMadeAtNs_ = 0;
  bool leavingStale_ = false;  // the CPU wrote since they were made
};

}  // namespace terminal
