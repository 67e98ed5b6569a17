#pragma once
// terminal/: the host on a real terminal: the session (this header), the
// text host and the pixel host on it (text_host.h, pixel_host.h, pixels/),
// the terminal's profile and the programs' mains. It includes host/,
// monitor/, dos/, machine/, render/ and cli/; only its mains include a
// program, and no other host is included.
//
// The program's terminal for the length of a run, whatever draws on it: the
// tty in raw mode and given back, the start-up round and the profile it
// decides (profile.h), the keys read until a deadline, the signals acted on
// (a resize, a stop and `fg`, the background), the terminal's size and the
// notice when it is too small, and the bytes left behind on every way out.
// Two hosts draw on it (text_host.h, pixel_host.h); the session calls back
// the one it shows (SessionHost) when the terminal's picture must be made
// again.
//
// Keys are read while the waits pass. The terminal raises SIGIO when input
// comes (kept blocked, so it only ends a wait), and a wait sleeps in
// sigtimedwait until the deadline or that signal: asleep on a signal the
// process costs less at every wake than polling the terminal, the way it
// waits in the background or where the terminal cannot signal. A lone Escape
// may be the first byte of a sequence still on its way; it is held 20 ms,
// and with nothing after it is the Escape key. A sequence whose parameters
// show it is one (a key's or an answer's, split by a slow link) is waited
// for half a second before what came of it is dropped.
//
// Signals. The handlers (signals.cpp) do what must happen at once and is
// safe in a handler; a resize and a resume are only noted there and acted on
// here, at the next wait or key read (HandleSignals), since a repaint writes a
// whole frame and changes the terminal's modes. The handlers are installed
// without SA_RESTART, so the waits return at once with EINTR and the repaint
// comes without waiting out the wait. The time the process spent stopped by
// Ctrl+Z is handed to the host, whose deadline moves on by it: after fg, the
// wait that was under way goes on for what was left of it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/time_limit.h"
#include "dos/host.h"
#include "host/clock.h"
#include "machine/machine.h"
#include "terminal/frame_encoder.h"
#include "terminal/key_decoder.h"
#include "terminal/link_queue.h"
#include "terminal/profile.h"
#include "terminal/tty.h"

namespace terminal {

// A host drawing on the session: what the terminal's main starts and ends,
// and what the session asks of it when the picture must be made again.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual dos::Host& AsHost() = 0;
  // The first picture, once the session is open.
  virtual void Start() = 0;
  // The last frame, then the terminal given back with its prompt after it.
  virtual void Finish() = 0;

  // The terminal is `size` now and its picture unknown.
  virtual void Resized(const Size& size) = 0;
  // The terminal was cleared to show the picture again: the host's own
  // bytes for it (before the picture itself, PresentNow).
  virtual void Repainted() = 0;
  // The picture gives way to the notice that the terminal is too small.
  virtual void Hidden() = 0;
  // The machine's state now, as a frame.
  virtual void PresentNow() = 0;
  // The process was stopped this long (Ctrl+Z until fg).
  virtual void Stopped(std::int64_t ns) = 0;
  // The picture left behind when the program leaves the terminal, before
  // the resets; empty when what the terminal shows stays.
  virtual std::string LeavingPicture() { return {}; }
  // That picture changes with what the CPU writes.
  virtual bool LeavesPicture() const { return false; }
  // The fewest rows of 80 columns the picture can be shown in, as the
  // notice tells.
  virtual int RowsNeeded() const { return Screen::kRows; }
  // The picture can be shown in a terminal of `size` (told by Resized first).
  virtual bool Fits(const Size& size) const {
    return size.columns >= Screen::kColumns && size.rows >= RowsNeeded();
  }
  // Where the picture's row `row` stands on the terminal.
  virtual int TerminalRow(int row) const { return row; }
};

class TerminalSession {
 public:
  // `said`: the terminal as the environment and its entry describe it, or
  // as a door takes its caller's.
  TerminalSession(machine::Machine& pc, int tty, const Description& env, const Capabilities& said);

  // Raw modes, input that signals, and the start-up round: the profile is
  // decided, once.
  void Open();
  const TerminalProfile& Profile() const { return profile_; }
  // How text goes out on this terminal, as the profile has it.
  TerminalOutput Output() const;
  const host::MonotonicClock& Clock() const { return clock_; }
  // The host the session shows and calls back.
  void Show(SessionHost& host) { host_ = &host; }

  // The picture starts below what the terminal shows already, when it is at
  // least 80x25 and said where its cursor is: true, the size taken as the
  // picture's; else the terminal is cleared for the picture (or the notice)
  // and false.
  bool StartsBelowShell(Size& size);
  // Clears the terminal and has the host draw the whole picture, or shows
  // the size notice.
  void Repaint();
  // Keys typed before the picture showed count once it does.
  void DeliverStartKeys();

  // Acts on the signals noted since the last look.
  void HandleSignals();
  // Waits for input until `deadlineNs` of the clock (monitor::kNever: no
  // end) and queues the keys read; with `stopOnKey` it returns true as soon
  // as the keyboard holds a key. Throws dos::ProgramExit when the terminal
  // hangs up.
  bool ReadKeysUntil(std::int64_t deadlineNs, bool stopOnKey);

  // Bytes for the terminal, in order. What it does not take at once waits
  // in the session and goes out while the waits pass: a slow link holds up
  // the pictures, never the program's time.
  void Send(const std::string& bytes);
  void Ring(unsigned bells);
  // Everything sent is on its way, waited for (a caller who takes nothing
  // for kStalledNs is taken for gone).
  void Flush();
  bool Unsent() const { return unsentFrom_ < unsent_.size(); }
  static constexpr std::int64_t kStalledNs = 30'000'000'000;

  // The link to the terminal (link_queue.h): whether it is behind (bytes
  // sent still waiting here count too), so that a
  // frame of the program's run may wait; a frame sent with the question that
  // watches it (`mayAsk`: a frame of the run, not one sent whatever the link,
  // a key wait's, a repaint's, the last, so that no question is on its way
  // while the user is likely to stop or end the program); and, before the
  // terminal is given back, the answers awaited read (at most kSettleNs), so
  // that none comes once the shell has the terminal.
  bool LinkBehind();
  void SendFrame(const std::string& frame, bool mayAsk);
  void SettleLink();
  static constexpr std::int64_t kSettleNs = 2'000'000'000;
  // The picture may be drawn: the terminal is large enough and ours (not
  // handed to the shell by a job in the background).
  bool SizeOk() const { return sizeOk_; }
  bool InBackground() const { return background_; }
  // The terminal's cell in pixels, from its own size report; false when it
  // gives none.
  bool CellPixels(int& width, int& height) const;

  // The bytes that give the terminal back, made for the machine as it is.
  // Over pixels, while the picture changes, they are made again at most
  // every kLeavingEveryNs unless `now`; LeavingStale tells they wait.
  void UpdateLeavingBytes(bool now = true);
  bool LeavingStale() const { return leavingStale_; }
  static constexpr std::int64_t kLeavingEveryNs = 250'000'000;
  // The terminal given back, the leaving bytes brought up to date first;
  // a KAVREN_GRAPHICS value not understood is told then.
  void Leave();
  // In a door: the caller's time and the idle limit, from now
  // (door_limits.cpp); door::TimeLimit::kNoLimit for none.
  void SetTimeLimit(std::int64_t stayNs, std::int64_t idleNs);

 private:
  // Warns the caller, or ends the run as a hang-up does, when the door's time
  // says so; caps `waitNs` (-1: endless) at the next moment it will.
  void CheckTimeLimit(std::int64_t& waitNs);
  void Read();
  void ReadAll();  // everything the terminal has for us now
  void Queue(const std::string& bytes);  // to go out after what waits already
  void Drain();    // as much of what waits to go out as the terminal takes now
  void TakeKeys(const char* data, std::size_t size);
  void Deliver();  // the codes decoded to the keyboard
  bool InputPending() const { return decoder_.Pending() || (replies_ && replies_->Pending()); }
  bool InForeground() const;
  // The terminal's status reports read so far (the link's watch).
  std::uint64_t StatusReports() const { return replies_ ? replies_->Answers().statusReports : 0; }
  // The host told of the terminal's size, the picture unknown; the answers
  // the link awaited may have gone to the shell meanwhile, or are cleared.
  void Resize(const Size& size);
  // A KAVREN_GRAPHICS value not understood is told on standard error: at
  // once when that is not the terminal, else once the terminal is given
  // back, where the first picture would have wiped it.
  void TellSettingWarning();

  host::MonotonicClock clock_;
  machine::Machine& pc_;
  int tty_;
  const Description env_;
  const Capabilities said_;
  TerminalProfile profile_;  // decided once, by Open
  SessionHost* host_ = nullptr;
  bool sizeOk_ = false;
  bool inputSignalled_ = false;  // input raises SIGIO (SignalInput)
  bool noticeShown_ = false;     // the size notice is what the terminal shows
  bool background_ = false;      // continued in the background: the shell has the terminal
  int rows_ = Screen::kRows;     // the terminal's height
  KeyDecoder decoder_;
  std::int64_t escapeDeadlineNs_ = 0;
  bool stringHeld_ = false;      // a control string has been held since
  std::int64_t stringSinceNs_ = 0;
  std::optional<door::TimeLimit> limit_;
  std::int64_t warningUntilNs_ = -1;  // a warning covers the last row until then
  std::vector<std::uint8_t> codes_;
  std::string startKeys_;  // typed while the start-up round was out
  std::optional<ReplySorter> replies_;  // once asked, the terminal's answers are no keys
  std::string unsent_;         // in the wire's terms, from unsentFrom_ on
  std::size_t unsentFrom_ = 0;
  LinkQueue link_;  // the link's watch, once the start-up round has told whether the terminal answers
  std::string settingWarning_;
  // What the leaving bytes were last made for.
  struct LeavingKey {
    bool sizeOk;
    int rows, cursorColumn, cursorRow;
    std::uint64_t changes;  // the machine's change count, when they hold the picture
    bool operator==(const LeavingKey&) const = default;
  };
  std::optional<LeavingKey> leavingMadeFor_;
  std::int64_t leavingMadeAtNs_ = 0;
  bool leavingStale_ = false;  // the picture changed since they were made
};

}  // namespace terminal
