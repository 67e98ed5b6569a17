// The terminal host drawing the card's own pixels: which drawing the run
// gets, and a wait shown refresh by refresh as the card's monitor shows it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "monitor/refresh.h"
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

void TerminalHost::PickDrawing() {
  const ParsedSetting parsed = ParseGraphicsSetting(std::getenv("KAVREN_GRAPHICS"));
  settingWarning_ = parsed.warning;
  if (!::isatty(STDERR_FILENO)) TellSettingWarning();
  if (parsed.setting == GraphicsSetting::kText) return;
  const bool multiplexer = InsideMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
  if (parsed.setting == GraphicsSetting::kAuto && multiplexer) return;

  std::string keys;
  Probe probe = AskTerminal(tty_, keys);
  replies_ = probe.Sorter();
  codes_.clear();
  decoder_.Feed(keys, codes_);
  for (std::uint8_t c : codes_) pc_.keyboard.Push(c);

  winsize ws{};
  ::ioctl(tty_, TIOCGWINSZ, &ws);
  const DrawingChoice choice =
      ChooseDrawing(parsed.setting, multiplexer, probe.Answers(), ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
  if (choice.drawing != Drawing::kText) pixels_.emplace(choice.drawing, choice.cellWidth, choice.cellHeight);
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
    Send(pixels_->Frame(picture, core_.Monitor().Changed()));
    UpdateLeavingBytes(false);
  }
}

void TerminalHost::ShowPixelsUntil(std::int64_t fromNs, std::int64_t untilNs) {
  const bool forKey = untilNs == monitor::kNever;
  core_.ShowUntil(
      fromNs, untilNs, [&](std::int64_t ns) { return !ReadKeysUntil(ns, forKey); },
      [&](const monitor::Picture& picture) {
        PresentPixels(picture);
        Ring();
      });
  Ring();
}

}  // namespace terminal
