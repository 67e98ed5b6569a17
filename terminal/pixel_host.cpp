// The terminal host drawing the card's own pixels: which drawing the run
// gets, and a wait shown refresh by refresh as the card's monitor shows it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "monitor/refresh.h"
#include "terminal/mono_clock.h"
#include "terminal/terminal_host.h"
#include "terminal/tty.h"

namespace terminal {
namespace {

// The cell's size from the terminal's own size report, when it gives pixels.
bool WindowCellSize(int fd, int& width, int& height) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  if (ws.ws_xpixel == 0 || ws.ws_ypixel == 0) return false;
  width = ws.ws_xpixel / ws.ws_col;
  height = ws.ws_ypixel / ws.ws_row;
  return width > 0 && height > 0;
}

}  // namespace

std::int64_t TerminalHost::HostNs(const timespec& t) const { return Between(start_, t); }

void TerminalHost::PickDrawing() {
  const ParsedSetting parsed = ParseGraphicsSetting(std::getenv("KAVREN_GRAPHICS"));
  settingWarning_ = parsed.warning;
  if (!::isatty(STDERR_FILENO)) TellSettingWarning();
  const bool multiplexer = InsideMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
  const bool pictures =
      parsed.setting != GraphicsSetting::kText && !(parsed.setting == GraphicsSetting::kAuto && multiplexer);

  // One round for everything: where the cursor is, what the terminal is,
  // and, when pictures may be shown, what it shows.
  Probe probe = AskTerminal(tty_, pictures, startKeys_);
  replies_ = probe.Sorter();
  const TerminalAnswers& answers = probe.Answers();
  if (answers.cursorRow >= 0) {
    // A terminal's cursor is on its screen: an answer beyond it (a broken or
    // forged one) stands for the last row or column.
    int column = answers.cursorColumn + 1, row = answers.cursorRow + 1;
    ClampToScreen(tty_, column, row);
    caps_.startColumn = column - 1;
    caps_.startRow = row - 1;
  }

  winsize ws{};
  ::ioctl(tty_, TIOCGWINSZ, &ws);
  const StartChoice choice = ChooseAtStart(parsed.setting, multiplexer, answers, caps_.repeat, ws.ws_col,
                                           ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
  caps_.repeat = choice.repeat;
  caps_.cursorColour = choice.traits.cursorColour && caps_.depth != ColourDepth::kMono;
  if (choice.drawing.drawing != Drawing::kText)
    pixels_.emplace(choice.drawing.drawing, choice.drawing.cellWidth, choice.drawing.cellHeight, choice.traits);
}

void TerminalHost::TellSettingWarning() {
  if (settingWarning_.empty()) return;
  std::fprintf(stderr, "%s\n", settingWarning_.c_str());
  settingWarning_.clear();
}

void TerminalHost::FitPixelsToWindow() {
  int width = 0, height = 0;
  if (WindowCellSize(tty_, width, height)) pixels_->SetCellSize(width, height);
  pixels_->Invalidate();
}

void TerminalHost::PresentPixels(const monitor::Picture& picture) {
  // In the background the terminal is the shell's; fg repaints it whole.
  if (sizeOk_ && !background_) {
    Send(pixels_->Frame(picture));
    UpdateLeavingBytes();
  }
}

void TerminalHost::ShowPixelsUntil(const timespec& from, const timespec* until) {
  const std::int64_t untilNs = until ? HostNs(*until) : monitor::kNever;
  std::int64_t n = monitor::FirstRefreshAtOrAfter(HostNs(from));
  for (;;) {
    n = monitor_.NextChange(pc_, n);
    if (n == monitor::kNever || monitor::RefreshStartNs(n) >= untilNs) break;
    const timespec at = Plus(start_, static_cast<long>(monitor::RefreshStartNs(n)));
    if (ReadKeysUntil(&at, until == nullptr)) return;  // the key waited for
    const std::int64_t nowNs = HostNs(Now());
    // Drawing or the line is behind: a wait that is over by now is not shown
    // at all, and of the refreshes gone by only the one under way is.
    if (nowNs >= untilNs) break;
    const std::int64_t current = monitor::RefreshAt(nowNs);
    if (current > n) n = current;
    if (const monitor::Picture* picture = monitor_.Scan(pc_, n)) PresentPixels(*picture);
    Ring();
    ++n;
  }
  Ring();
  ReadKeysUntil(until, until == nullptr);
}

}  // namespace terminal
