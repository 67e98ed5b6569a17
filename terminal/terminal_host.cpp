#include "terminal/terminal_host.h"

// Time. A wait of the program sleeps until an absolute deadline on the
// monotonic clock, and each deadline is the one before plus the wait, not now
// plus the wait: what drawing a frame and reading keys took comes out of the
// next wait, so a run lasts the sum of its waits however slow the terminal.
// Behind by more than 100 ms (the process starved, or a stop not seen), the
// deadline starts afresh from now instead of racing through the waits to
// catch up. A wait for a key is no wait of the program's: the deadline starts
// afresh when the key has come.
//
// Keys are read while the waits pass: ppoll until the deadline, then the
// sleep to it. A lone Escape may be the first byte of a sequence still on its
// way; it is held 20 ms, and with nothing after it is the Escape key.
//
// Signals. The handlers (signals.cpp) do what must happen at once and is
// safe in a handler; a resize and a resume are only noted there and acted on
// here, at the next wait or key read (HandleSignals), since a repaint writes a
// whole frame and changes the terminal's modes. The handlers are installed
// without SA_RESTART, so ppoll and clock_nanosleep return at once with EINTR
// and the repaint comes without waiting out the wait. The time the process
// spent stopped by Ctrl+Z is added to the deadline: after fg, the wait that
// was under way goes on for what was left of it.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "display/runtime.h"
#include "display/textfile.h"
#include "display/write_all.h"
#include "terminal/mono_clock.h"
#include "terminal/signals.h"
#include "terminal/tty.h"

namespace terminal {
namespace {

constexpr long kEscapeWaitNs = 20'000'000L;  // a sequence's bytes come together; a lone Escape waits alone
constexpr long kLateLimitNs = 100'000'000L;  // behind by more (a stall, a stop): start the clock afresh

const char kClear[] = "\x1b[0m\x1b[H\x1b[2J";

}  // namespace

TerminalHost::TerminalHost(machine::Machine& pc, int tty)
    : pc_(pc), tty_(tty), stdoutIsScreen_(::isatty(STDOUT_FILENO) == 1) {}

void TerminalHost::WriteStdout(const char* data, std::size_t size) { dos::WriteAll(STDOUT_FILENO, data, size); }

void TerminalHost::Send(const std::string& bytes) { dos::WriteAll(tty_, bytes.data(), bytes.size()); }

void TerminalHost::UpdateLeavingBytes() {
  std::string bytes;
  // The pictures give way to the text picture of the same moment, which
  // stays readable once the program has ended.
  if (pixels_ && sizeOk_) bytes = pixels_->Leave() + FrameEncoder().Encode(Snapshot(pc_));
  bytes += "\x1b[0m";
  if (sizeOk_) {
    bytes += "\x1b[" + std::to_string(pc_.cursorRow + 1) + ";" + std::to_string(pc_.cursorColumn + 1) + "H";
  }
  bytes += "\x1b[?25h";
  // DOS left the cursor where the program put it and its prompt came there;
  // the shell's prompt starts a line, so a cursor within one takes a new one.
  if (!sizeOk_ || pc_.cursorColumn != 0) bytes += "\r\n";
  SetLeavingBytes(bytes);
}

void TerminalHost::Ring() {
  if (pc_.beeps == beeps_) return;
  Send(std::string(pc_.beeps - beeps_, '\a'));
  beeps_ = pc_.beeps;
}

void TerminalHost::Present() {
  if (pixels_) {
    if (const monitor::Picture* picture = monitor_.Scan(pc_, monitor::RefreshAt(HostNs(Now())))) {
      PresentPixels(*picture);
    }
    Ring();
    return;
  }
  const Screen now = Snapshot(pc_);
  plan_.Sending(now, pc_.clockMs);
  Present(now);
}

void TerminalHost::Present(const Screen& screen) {
  if (sizeOk_) {
    Send(encoder_.Encode(screen));
    UpdateLeavingBytes();
  }
  Ring();
}

void TerminalHost::Repaint() {
  const Size size = SizeOf(tty_);
  sizeOk_ = size.columns >= Screen::kColumns && size.rows >= Screen::kRows;
  encoder_.Invalidate();
  if (pixels_) FitPixelsToWindow();
  if (sizeOk_) {
    Send(kClear);
    if (pixels_) {
      Send(pixels_->Enter());
      if (!monitor_.Shown().empty()) PresentPixels(monitor_.Shown());
    }
    Present();
  } else {
    if (pixels_) Send(pixels_->Leave());
    // The program goes on; only its picture waits for room.
    Send(std::string(kClear) + "This program needs an 80x25 terminal; this one is " + std::to_string(size.columns) +
         "x" + std::to_string(size.rows) + ".");
    UpdateLeavingBytes();
    plan_.Sent(pc_.clockMs);
  }
}

void TerminalHost::HandleSignals() {
  if (resumed) {
    resumed = 0;
    resized = 0;
    EnterRawMode(tty_);
    Repaint();
    // The time stopped is no wait of the program's: what was left of the
    // wait under way is still waited after fg.
    deadline_ = Plus(deadline_, static_cast<long>(TakeStoppedNs()));
  }
  if (resized) {
    resized = 0;
    Repaint();
  }
}

void TerminalHost::Start() {
  EnterRawMode(tty_);
  PickDrawing();
  deadline_ = start_ = Now();
  Repaint();
}

void TerminalHost::Finish() {
  HandleSignals();
  Present();
  LeaveTerminal();
  TellSettingWarning();
}

void TerminalHost::Read() {
  char buffer[256];
  const ssize_t n = ::read(tty_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal is gone (hung up): nobody is left to type or to see.
    dos::CloseAllFiles();
    RestoreModes();
    throw dos::ProgramExit{128 + SIGHUP};
  }
  codes_.clear();
  if (replies_) {
    std::string keys;
    replies_->Feed(buffer, static_cast<std::size_t>(n), keys);
    decoder_.Feed(keys, codes_);
  } else {
    decoder_.Feed(buffer, static_cast<std::size_t>(n), codes_);
  }
  for (std::uint8_t c : codes_) pc_.keyboard.Push(c);
  if (InputPending()) escapeDeadline_ = Plus(Now(), kEscapeWaitNs);
}

bool TerminalHost::ReadKeysUntil(const timespec* deadline, bool stopOnKey) {
  for (;;) {
    HandleSignals();
    if (stopOnKey && !pc_.keyboard.Empty()) return true;
    const timespec now = Now();
    if (InputPending() && Between(escapeDeadline_, now) >= 0) {
      codes_.clear();
      if (replies_ && replies_->Pending()) {
        std::string keys;
        replies_->Flush(keys);
        decoder_.Feed(keys, codes_);
      }
      decoder_.Timeout(codes_);
      for (std::uint8_t c : codes_) pc_.keyboard.Push(c);
      continue;
    }
    long long waitNs = deadline ? Between(now, *deadline) : -1;
    if (deadline && waitNs <= 0) return false;
    if (InputPending()) {
      const long long escNs = Between(now, escapeDeadline_);
      if (waitNs < 0 || escNs < waitNs) waitNs = escNs;
    }
    timespec timeout{static_cast<time_t>(waitNs / kNs), static_cast<long>(waitNs % kNs)};
    pollfd p{tty_, POLLIN, 0};
    const int ready = ::ppoll(&p, 1, waitNs < 0 ? nullptr : &timeout, nullptr);
    if (ready > 0) Read();
  }
}

void TerminalHost::Delay(unsigned ms) {
  HandleSignals();
  if (!pixels_) {
    const Screen now = Snapshot(pc_);
    if (plan_.AtWait(now, pc_.clockMs, ms)) Present(now);
    else Ring();
  }
  pc_.clockMs += ms;
  // The deadline runs on from the last one, not from now: what drawing took
  // is taken off this wait.
  if (Between(deadline_, Now()) > kLateLimitNs) deadline_ = Now();
  const timespec from = deadline_;
  deadline_ = Plus(deadline_, static_cast<long>(ms) * 1'000'000L);
  if (pixels_) {
    ShowPixelsUntil(from, &deadline_);
  } else {
    ReadKeysUntil(&deadline_, false);
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline_, nullptr) == EINTR) HandleSignals();
}

void TerminalHost::WaitForKey() {
  HandleSignals();
  if (pixels_) {
    ShowPixelsUntil(Now(), nullptr);
  } else {
    Present();
    ReadKeysUntil(nullptr, true);
  }
  deadline_ = Now();  // the time spent waiting for a key is no delay of the program's
}

}  // namespace terminal
