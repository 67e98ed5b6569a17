#include "terminal/session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "dos/write_all.h"
#include "host/run.h"
#include "monitor/refresh.h"
#include "terminal/control_codes.h"
#include "terminal/cterm_look.h"
#include "terminal/signals.h"

namespace terminal {
namespace {

constexpr std::int64_t kEscapeWaitNs = 20'000'000;     // a sequence's bytes come together; a lone Escape waits alone
constexpr std::int64_t kSequenceWaitNs = 500'000'000;  // a sequence begun past doubt, split by a slow link
constexpr std::int64_t kAccentWaitNs = 3'000'000;      // a combining accent comes in the letter's own write
constexpr std::int64_t kForegroundCheckNs = 100'000'000;  // how often a job in the background looks for fg
// A terminal hung up raises no SIGIO, and a process that does not lead its
// session (a door under a front end that stays) gets no SIGHUP either: a
// wait for SIGIO looks at the terminal this often, where a read tells.
constexpr std::int64_t kHangUpCheckNs = 500'000'000;

const char kClear[] = "\x1b[0m\x1b[H\x1b[2J";

}  // namespace

TerminalSession::TerminalSession(machine::Machine& pc, int tty, const Description& env, const Capabilities& said)
    : pc_(pc), tty_(tty), env_(env), said_(said) {
  // Keys typed during the start-up round are decoded in the character set
  // already known, which the round does not change.
  decoder_.SetCharset(said.charset, said.codeset);
}

void TerminalSession::Open() {
  EnterRawMode(tty_);
  inputSignalled_ = SignalInput(tty_);
  // One round for everything: where the cursor is, what the terminal is,
  // and, when pictures may be shown, what it shows.
  Probe probe = AskTerminal(tty_, AsksForPictures(env_, said_), startKeys_, said_.door);
  replies_ = probe.Sorter();
  winsize ws{};
  ::ioctl(tty_, TIOCGWINSZ, &ws);
  profile_ = DecideProfile(env_, said_, {probe.Answers(), ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel});
  settingWarning_ = profile_.settingWarning;
  if (!::isatty(STDERR_FILENO)) TellSettingWarning();
  link_ = LinkQueue(tty_, profile_.caps.startRow >= 0);
}

void TerminalSession::Resize(const Size& size) {
  link_.Forget(StatusReports());
  host_->Resized(size);
}

bool TerminalSession::LinkBehind() {
  Drain();
  return unsentFrom_ < unsent_.size() || link_.Behind(StatusReports(), clock_.NowNs());
}

void TerminalSession::SendFrame(const std::string& frame, bool mayAsk) {
  Queue(frame);
  Queue(link_.Sent(frame.size(), clock_.NowNs(), mayAsk));
  Drain();
}

void TerminalSession::SettleLink() {
  const std::int64_t deadline = clock_.NowNs() + kSettleNs;
  while (link_.Awaiting(StatusReports()) && clock_.NowNs() < deadline)
    ReadKeysUntil(std::min(deadline, clock_.NowNs() + kLinkLookNs), false);
}

TerminalOutput TerminalSession::Output() const {
  const Capabilities& caps = profile_.caps;
  TerminalOutput o;
  o.depth = caps.depth;
  o.glyphs = GlyphOutput(caps.charset, caps.codeset);
  o.repeat = caps.repeat;
  o.erase = caps.erase;
  o.cursorColour = caps.cursorColour;
  o.ctermPalette = caps.ctermPalette;
  o.pcAttributes = caps.pcAttributes;
  o.underlineCursor = caps.underlineCursor;
  return o;
}

void TerminalSession::TellSettingWarning() {
  if (settingWarning_.empty()) return;
  std::fprintf(stderr, "%s\n", settingWarning_.c_str());
  settingWarning_.clear();
}

bool TerminalSession::CellPixels(int& width, int& height) const {
  winsize ws{};
  if (::ioctl(tty_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  if (ws.ws_xpixel == 0 || ws.ws_ypixel == 0) return false;
  width = ws.ws_xpixel / ws.ws_col;
  height = ws.ws_ypixel / ws.ws_row;
  return width > 0 && height > 0;
}

bool TerminalSession::InForeground() const { return ::tcgetpgrp(tty_) == ::getpgrp(); }

void TerminalSession::Send(const std::string& bytes) {
  Queue(bytes);
  Drain();
}

void TerminalSession::Queue(const std::string& bytes) {
  if (HasLink()) unsent_ += OnTheWire(bytes);
  else unsent_ += bytes;
}

void TerminalSession::Drain() {
  while (unsentFrom_ < unsent_.size()) {
    const ssize_t n = WriteWireNow(tty_, unsent_.data() + unsentFrom_, unsent_.size() - unsentFrom_);
    if (n == 0) break;
    // Refused: the terminal is gone, as the next read tells.
    unsentFrom_ = n < 0 ? unsent_.size() : unsentFrom_ + static_cast<std::size_t>(n);
  }
  if (unsentFrom_ == unsent_.size()) {
    unsent_.clear();
    unsentFrom_ = 0;
  } else if (unsentFrom_ > unsent_.size() / 2) {
    unsent_.erase(0, unsentFrom_);
    unsentFrom_ = 0;
  }
}

void TerminalSession::Flush() {
  std::int64_t stalledSinceNs = clock_.NowNs();
  for (std::size_t left = unsent_.size() - unsentFrom_; left > 0;) {
    pollfd p{tty_, POLLOUT, 0};
    const std::int64_t waitNs = stalledSinceNs + kStalledNs - clock_.NowNs();
    if (waitNs <= 0) break;
    const timespec timeout = host::ToTimespec(std::min(waitNs, kLinkLookNs));
    ::ppoll(&p, 1, &timeout, nullptr);
    Drain();
    const std::size_t now = unsent_.size() - unsentFrom_;
    if (now < left) stalledSinceNs = clock_.NowNs();
    left = now;
  }
  unsent_.clear();
  unsentFrom_ = 0;
}

void TerminalSession::Ring(unsigned bells) {
  if (bells) Send(std::string(bells, '\a'));
}

bool TerminalSession::StartsBelowShell(Size& size) {
  size = SizeOf(tty_);
  if (size.columns < Screen::kColumns || size.rows < Screen::kRows || profile_.caps.startRow < 0) {
    decoder_.AwaitCursorReport();  // should it come late, it is no key
    Repaint();
    return false;
  }
  sizeOk_ = true;
  rows_ = size.rows;
  return true;
}

void TerminalSession::UpdateLeavingBytes(bool now) {
  // In text they change with the size and the cursor alone; over pixels they
  // hold the whole text picture too, which changes only when the CPU writes.
  const LeavingKey madeFor{sizeOk_, rows_, pc_.CursorColumn(), pc_.CursorRow(),
                           host_->LeavesPicture() ? pc_.Changes().Latest() : 0};
  if (leavingMadeFor_ == madeFor) return;
  // A picture that changes at every refresh (a fade) is written out as text
  // a few times a second: the text picture left by a signal then is at most
  // that old, and one left by a wait or the end is the picture of its moment.
  const bool onlyWritten = leavingMadeFor_ && (LeavingKey{madeFor.sizeOk, madeFor.rows, madeFor.cursorColumn,
                                                          madeFor.cursorRow, leavingMadeFor_->changes} == *leavingMadeFor_);
  if (!now && onlyWritten && clock_.NowNs() - leavingMadeAtNs_ < kLeavingEveryNs) {
    leavingStale_ = true;
    return;
  }
  leavingMadeFor_ = madeFor;
  leavingMadeAtNs_ = clock_.NowNs();
  leavingStale_ = false;
  const Capabilities& caps = profile_.caps;
  const std::string picture = host_->LeavingPicture();
  std::string reset = "\x1b[0m";
  if (caps.depth == ColourDepth::kLinuxPalette) reset += caps.ctermPalette ? kCtermPaletteReset : kLinuxPaletteReset;
  reset += caps.cursorReset;
  if (caps.cursorColour) reset += kCursorColourReset;
  reset += "\x1b[?25h";
  const int row = std::clamp(pc_.CursorRow(), 0, Screen::kRows - 1);
  const int column = std::clamp(pc_.CursorColumn(), 0, Screen::kColumns - 1);
  // DOS left the cursor where the program put it and its prompt came there;
  // the shell's prompt starts a line, so a cursor within one takes a new one.
  std::string atExit = picture + reset;
  if (sizeOk_) atExit += CursorAt(column, host_->TerminalRow(row));
  if (!sizeOk_ || column != 0) atExit += "\r\n";
  // Cut short, the program's cursor may stand anywhere in the picture: the
  // prompt goes below its last row.
  std::string bySignal = picture + reset;
  if (sizeOk_ && rows_ > Screen::kRows) bySignal += CursorAt(0, Screen::kRows);
  else bySignal += (sizeOk_ ? CursorAt(0, Screen::kRows - 1) : std::string()) + "\r\n";
  SetLeavingBytes(atExit, bySignal);
}

void TerminalSession::Repaint() {
  const Size size = SizeOf(tty_);
  rows_ = size.rows;
  Resize(size);
  sizeOk_ = host_->Fits(size);
  if (sizeOk_) {
    // Keys typed while the notice showed and not yet read were typed unseen
    // as well: they go before the picture comes back.
    if (noticeShown_) ::tcflush(tty_, TCIFLUSH);
    noticeShown_ = false;
    Send(kClear + profile_.caps.cursorShape);
    host_->Repainted();
    host_->PresentNow();
  } else {
    host_->Hidden();
    // The program goes on; only its picture waits for room.
    noticeShown_ = true;
    Send(std::string(kClear) + "This program needs an 80x" + std::to_string(host_->RowsNeeded()) +
         " terminal; this one is " + std::to_string(size.columns) +
         "x" + std::to_string(size.rows) + ".");
    UpdateLeavingBytes();
  }
}

void TerminalSession::HandleSignals() {
  if (resumed) {
    resumed = 0;
    resized = 0;
    // Continued in the background the terminal is the shell's: nothing is
    // drawn and its modes are left alone until `fg` continues it again.
    background_ = !InForeground();
    // The bytes that gave the terminal back at the stop cut short the frame
    // under way; what was left of it would show as text. The repaint sends
    // the whole picture again.
    unsent_.clear();
    unsentFrom_ = 0;
    if (!background_) {
      EnterRawMode(tty_);
      Repaint();
    }
    // The time stopped is no wait of the program's: what was left of the
    // wait under way is still waited after fg.
    host_->Stopped(TakeStoppedNs());
  }
  if (resized) {
    resized = 0;
    if (!background_) Repaint();
  }
  // `fg` of a job running in the background may send its SIGCONT before it
  // hands the terminal over, or none at all: the terminal is looked at too.
  if (background_ && InForeground()) {
    background_ = false;
    EnterRawMode(tty_);
    Repaint();
  }
}

void TerminalSession::DeliverStartKeys() {
  codes_.clear();
  decoder_.Feed(startKeys_, codes_);
  startKeys_.clear();
  Deliver();
}

void TerminalSession::Deliver() {
  if (limit_ && !codes_.empty()) limit_->Key(clock_.NowNs());
  // Keys typed while the picture is not shown would act unseen: they are dropped.
  if (!sizeOk_ || background_) return;
  for (std::uint8_t c : codes_) pc_.keyboard().Push(c);
}

void TerminalSession::TakeKeys(const char* data, std::size_t size) {
  codes_.clear();
  if (replies_) {
    std::string keys;
    replies_->Feed(data, size, keys);
    decoder_.Feed(keys, codes_);
  } else {
    decoder_.Feed(data, size, codes_);
  }
  Deliver();
  if (InputPending()) {
    const bool begun = decoder_.HoldsBegunSequence() || (replies_ && replies_->HoldsBegunSequence());
    const std::int64_t waitNs = decoder_.HoldsLetter() ? kAccentWaitNs : begun ? kSequenceWaitNs : kEscapeWaitNs;
    const std::int64_t now = clock_.NowNs();
    escapeDeadlineNs_ = now + waitNs;
    // A terminal's string comes in one burst: keys typed fast after an Alt
    // key that opens one must not keep it open.
    const bool string = decoder_.HoldsString() || (replies_ && replies_->HoldsString());
    if (string && !stringHeld_) stringSinceNs_ = now;
    stringHeld_ = string;
    if (string) escapeDeadlineNs_ = std::min(escapeDeadlineNs_, stringSinceNs_ + kSequenceWaitNs);
  } else {
    stringHeld_ = false;
  }
}

void TerminalSession::Leave() {
  Flush();
  SettleLink();
  if (leavingStale_) UpdateLeavingBytes();
  LeaveTerminal();
  TellSettingWarning();
}

void TerminalSession::Read() {
  char buffer[256];
  const ssize_t n = ReadTerminal(tty_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal is gone (hung up): nobody is left to type or to see.
    RestoreModes();
    host::EndRun(SIGHUP);
  }
  TakeKeys(buffer, static_cast<std::size_t>(n));
}

bool TerminalSession::ReadKeysUntil(std::int64_t deadlineNs, bool stopOnKey) {
  const bool endless = deadlineNs == monitor::kNever;
  for (;;) {
    HandleSignals();
    Drain();
    if (stopOnKey && !pc_.keyboard().Empty()) return true;
    const std::int64_t now = clock_.NowNs();
    if (InputPending() && now >= escapeDeadlineNs_) {
      codes_.clear();
      if (replies_ && replies_->Pending()) {
        std::string keys;
        replies_->Flush(keys);
        decoder_.Feed(keys, codes_);
      }
      decoder_.Timeout(codes_);
      stringHeld_ = false;
      Deliver();
      continue;
    }
    std::int64_t waitNs = endless ? -1 : deadlineNs - now;
    if (!endless && waitNs <= 0) return false;
    CheckTimeLimit(waitNs);
    if (InputPending()) {
      const std::int64_t escNs = escapeDeadlineNs_ - now;
      if (waitNs < 0 || escNs < waitNs) waitNs = escNs;
    }
    if (background_ && (waitNs < 0 || waitNs > kForegroundCheckNs)) waitNs = kForegroundCheckNs;
    // Bytes waiting to go out are offered again at every refresh.
    if (unsentFrom_ < unsent_.size() && (waitNs < 0 || waitNs > kLinkLookNs)) waitNs = kLinkLookNs;
    const timespec timeout = host::ToTimespec(waitNs);
    if (inputSignalled_ && !background_) {
      sigset_t io;
      sigemptyset(&io);
      sigaddset(&io, SIGIO);
      const timespec slice = host::ToTimespec(waitNs < 0 ? kHangUpCheckNs : std::min(waitNs, kHangUpCheckNs));
      const int got = ::sigtimedwait(&io, nullptr, &slice);
      if (got == SIGIO) {
        ReadAll();
      } else if (got < 0 && errno == EAGAIN) {
        // The slice is over: a hang-up none told of is read now, once a
        // SIGCONT that came meanwhile has had the terminal back in raw
        // modes (what was typed cooked is counted before it is read).
        HandleSignals();
        if (!background_) ReadAll();
      }
      continue;
    }
    pollfd p{tty_, POLLIN, 0};
    // In the background a read would stop the process: only a signal (the
    // SIGCONT of `fg`) or the time ends the wait.
    const int ready = ::ppoll(&p, background_ ? 0 : 1, waitNs < 0 ? nullptr : &timeout, nullptr);
    if (ready > 0) Read();
  }
}

void TerminalSession::ReadAll() {
  // One signal may stand for several arrivals: everything there is read.
  const timespec none{0, 0};
  pollfd p{tty_, POLLIN, 0};
  while (::ppoll(&p, 1, &none, nullptr) > 0) Read();
}

}  // namespace terminal
