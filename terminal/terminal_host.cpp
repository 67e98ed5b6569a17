#include "terminal/terminal_host.h"

// Time. The waits' deadlines, the late limit, the fresh start after a key
// wait and the time stopped by Ctrl+Z are the host core's (host/core.h).
//
// In text a wait is not slept when it comes but before the next thing the
// program shows: a frame, a bell, its standard output, the wait for a key,
// the end. Nobody can tell the program ran ahead: it reads keys only when it
// waits for one, and the keys typed meanwhile are read, in order, before it
// gets them. A fade's 4-5 ms steps, of which only every other one is a
// frame, and a pause held over several waits are then each one sleep.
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
// without SA_RESTART, so the waits return at once with EINTR
// and the repaint comes without waiting out the wait. The time the process
// spent stopped by Ctrl+Z is added to the deadline: after fg, the wait that
// was under way goes on for what was left of it.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "display/runtime.h"
#include "display/textfile.h"
#include "display/write_all.h"
#include "monitor/refresh.h"
#include "terminal/cterm_look.h"
#include "terminal/signals.h"
#include "terminal/tty.h"

namespace terminal {
namespace {

constexpr std::int64_t kEscapeWaitNs = 20'000'000;     // a sequence's bytes come together; a lone Escape waits alone
constexpr std::int64_t kSequenceWaitNs = 500'000'000;  // a sequence begun past doubt, split by a slow link
constexpr std::int64_t kAccentWaitNs = 3'000'000;      // a combining accent comes in the letter's own write
constexpr std::int64_t kForegroundCheckNs = 100'000'000;  // how often a job in the background looks for fg
constexpr std::int64_t kLeavingEveryNs = 250'000'000;     // the text picture a signal leaves, while pixels change

const char kClear[] = "\x1b[0m\x1b[H\x1b[2J";

}  // namespace

std::string TerminalHost::CursorAt(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

TerminalOutput TerminalHost::OutputFor(const Capabilities& caps) {
  TerminalOutput o;
  o.depth = caps.depth;
  o.glyphs = GlyphOutput(caps.charset, caps.codeset);
  o.repeat = caps.repeat;
  o.erase = caps.erase;
  o.cursorColour = caps.cursorColour;
  o.ctermPalette = caps.ctermPalette;
  o.underlineCursor = caps.underlineCursor;
  return o;
}

TerminalHost::TerminalHost(machine::Machine& pc, int tty, const Capabilities& caps)
    : core_(pc, clock_),
      pc_(pc),
      tty_(tty),
      caps_(caps),
      stdoutIsScreen_(caps.door || host::StdoutIsScreen(STDOUT_FILENO)) {
  decoder_.SetCharset(caps.charset, caps.codeset);
}

bool TerminalHost::InForeground() const { return ::tcgetpgrp(tty_) == ::getpgrp(); }

void TerminalHost::WriteStdout(const char* data, std::size_t size) {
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

void TerminalHost::Send(const std::string& bytes) { WriteTerminal(tty_, bytes); }

void TerminalHost::UpdateLeavingBytes(bool now) {
  // In text they change with the size and the cursor alone; over pixels they
  // hold the whole text picture too, which changes only when the CPU writes.
  const LeavingKey madeFor{sizeOk_, rows_, pc_.CursorColumn(), pc_.CursorRow(),
                           display_->LeavesPicture() ? pc_.Writes() : 0};
  if (leavingMadeFor_ == madeFor) return;
  // A picture that changes at every refresh (a fade) is written out as text
  // a few times a second: the text picture left by a signal then is at most
  // that old, and one left by a wait or the end is the picture of its moment.
  const bool onlyWritten = leavingMadeFor_ && (LeavingKey{madeFor.sizeOk, madeFor.rows, madeFor.cursorColumn,
                                                          madeFor.cursorRow, leavingMadeFor_->writes} == *leavingMadeFor_);
  if (!now && onlyWritten && clock_.NowNs() - leavingMadeAtNs_ < kLeavingEveryNs) {
    leavingStale_ = true;
    return;
  }
  leavingMadeFor_ = madeFor;
  leavingMadeAtNs_ = clock_.NowNs();
  leavingStale_ = false;
  const std::string picture = display_->LeavingPicture();
  std::string reset = "\x1b[0m";
  if (caps_.depth == ColourDepth::kLinuxPalette) reset += caps_.ctermPalette ? kCtermPaletteReset : kLinuxPaletteReset;
  reset += caps_.cursorReset;
  if (caps_.cursorColour) reset += kCursorColourReset;
  reset += "\x1b[?25h";
  const int row = std::clamp(pc_.CursorRow(), 0, Screen::kRows - 1);
  const int column = std::clamp(pc_.CursorColumn(), 0, Screen::kColumns - 1);
  // DOS left the cursor where the program put it and its prompt came there;
  // the shell's prompt starts a line, so a cursor within one takes a new one.
  std::string atExit = picture + reset;
  if (sizeOk_) atExit += CursorAt(column, display_->TerminalRow(row));
  if (!sizeOk_ || column != 0) atExit += "\r\n";
  // Cut short, the program's cursor may stand anywhere in the picture: the
  // prompt goes below its last row.
  std::string bySignal = picture + reset;
  if (sizeOk_ && rows_ > Screen::kRows) bySignal += CursorAt(0, Screen::kRows);
  else bySignal += (sizeOk_ ? CursorAt(0, Screen::kRows - 1) : std::string()) + "\r\n";
  SetLeavingBytes(atExit, bySignal);
}

void TerminalHost::Ring() {
  if (const unsigned bells = core_.TakeBells()) Send(std::string(bells, '\a'));
}

void TerminalHost::Repaint() {
  const Size size = SizeOf(tty_);
  sizeOk_ = size.columns >= Screen::kColumns && size.rows >= display_->RowsNeeded();
  rows_ = size.rows;
  display_->Resized(size);
  if (sizeOk_) {
    // Keys typed while the notice showed and not yet read were typed unseen
    // as well: they go before the picture comes back.
    if (noticeShown_) ::tcflush(tty_, TCIFLUSH);
    noticeShown_ = false;
    Send(kClear + caps_.cursorShape);
    display_->Repainted();
    Present();
  } else {
    display_->Hidden();
    // The program goes on; only its picture waits for room.
    noticeShown_ = true;
    Send(std::string(kClear) + "This program needs an 80x" + std::to_string(display_->RowsNeeded()) +
         " terminal; this one is " + std::to_string(size.columns) +
         "x" + std::to_string(size.rows) + ".");
    UpdateLeavingBytes();
  }
}

void TerminalHost::HandleSignals() {
  if (resumed) {
    resumed = 0;
    resized = 0;
    // Continued in the background the terminal is the shell's: nothing is
    // drawn and its modes are left alone until `fg` continues it again.
    background_ = !InForeground();
    if (!background_) {
      EnterRawMode(tty_);
      Repaint();
    }
    // The time stopped is no wait of the program's: what was left of the
    // wait under way is still waited after fg.
    core_.Stopped(TakeStoppedNs());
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

void TerminalHost::Start() {
  EnterRawMode(tty_);
  inputSignalled_ = SignalInput(tty_);
  display_ = ChooseDisplay();
  core_.StartAfresh();
  display_->Start();
  // Keys typed before the picture showed count once it does.
  codes_.clear();
  decoder_.Feed(startKeys_, codes_);
  startKeys_.clear();
  Deliver();
}

void TerminalHost::Deliver() {
  if (limit_ && !codes_.empty()) limit_->Key(clock_.NowNs());
  // Keys typed while the picture is not shown would act unseen: they are dropped.
  if (!sizeOk_ || background_) return;
  for (std::uint8_t c : codes_) pc_.keyboard.Push(c);
}

void TerminalHost::TakeKeys(const char* data, std::size_t size) {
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

void TerminalHost::Finish() {
  SleepOwed();
  HandleSignals();
  Present();
  display_->SettleLink();
  if (leavingStale_) UpdateLeavingBytes();
  LeaveTerminal();
  TellSettingWarning();
}

void TerminalHost::Read() {
  char buffer[256];
  const ssize_t n = ReadTerminal(tty_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal is gone (hung up): nobody is left to type or to see.
    dos::CloseAllFiles();
    RestoreModes();
    throw dos::ProgramExit{128 + SIGHUP};
  }
  TakeKeys(buffer, static_cast<std::size_t>(n));
}

bool TerminalHost::ReadKeysUntil(std::int64_t deadlineNs, bool stopOnKey) {
  const bool endless = deadlineNs == monitor::kNever;
  for (;;) {
    HandleSignals();
    if (stopOnKey && !pc_.keyboard.Empty()) return true;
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
    const timespec timeout = host::ToTimespec(waitNs);
    if (inputSignalled_ && !background_) {
      sigset_t io;
      sigemptyset(&io);
      sigaddset(&io, SIGIO);
      if (::sigtimedwait(&io, nullptr, waitNs < 0 ? nullptr : &timeout) == SIGIO) ReadAll();
      continue;
    }
    pollfd p{tty_, POLLIN, 0};
    // In the background a read would stop the process: only a signal (the
    // SIGCONT of `fg`) or the time ends the wait.
    const int ready = ::ppoll(&p, background_ ? 0 : 1, waitNs < 0 ? nullptr : &timeout, nullptr);
    if (ready > 0) Read();
  }
}

void TerminalHost::ReadAll() {
  // One signal may stand for several arrivals: everything there is read.
  const timespec none{0, 0};
  pollfd p{tty_, POLLIN, 0};
  while (::ppoll(&p, 1, &none, nullptr) > 0) Read();
}

void TerminalHost::Delay(unsigned ms) {
  HandleSignals();
  display_->BeforeWait(ms);
  const host::Core::Span span = core_.Wait(ms);
  if (leavingStale_ && span.untilNs - span.fromNs >= kLeavingEveryNs) UpdateLeavingBytes();
  display_->Wait(span);
}

void TerminalHost::WaitForKey() {
  HandleSignals();
  display_->WaitForKey();
  core_.StartAfresh();  // the time spent waiting for a key is no delay of the program's
}

}  // namespace terminal
