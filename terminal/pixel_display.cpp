// The terminal host drawing the card's own pixels: which drawing the run
// gets, and a wait shown refresh by refresh as the card's monitor shows it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "terminal/cterm_look.h"
#include "terminal/cterm_wrap.h"
#include "terminal/display.h"
#include "terminal/terminal_host.h"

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

std::unique_ptr<Display> TerminalHost::ChooseDisplay() {
  const ParsedSetting parsed = ParseGraphicsSetting(std::getenv("KAVREN_GRAPHICS"));
  settingWarning_ = parsed.warning;
  if (!::isatty(STDERR_FILENO)) TellSettingWarning();
  const bool multiplexer = InsideMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
  const bool pictures = !caps_.door && parsed.setting != GraphicsSetting::kText &&
                        !(parsed.setting == GraphicsSetting::kAuto && multiplexer);

  // One round for everything: where the cursor is, what the terminal is,
  // and, when pictures may be shown, what it shows.
  Probe probe = AskTerminal(tty_, pictures, startKeys_, caps_.door);
  replies_ = probe.Sorter();
  const TerminalAnswers& answers = probe.Answers();
  if (answers.cursorRow >= 0 && !caps_.door) {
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
  if (answers.cterm) HoldWrap(caps_);  // whatever TERM the board gave
  if (answers.ctermPalette && caps_.depth == ColourDepth::k16) {
    caps_.depth = ColourDepth::kLinuxPalette;
    caps_.ctermPalette = true;
  }
  if (answers.ctermFonts && !caps_.ctermFonts) {
    caps_.ctermFonts = true;
    caps_.cursorReset += kCtermFontReset;
  }
  caps_.cursorColour = choice.traits.cursorColour && caps_.depth != ColourDepth::kMono;
  caps_.underlineCursor = choice.traits.underlineCursor && caps_.depth != ColourDepth::kMono;
  const TerminalOutput output = OutputFor(caps_);  // as the round found the terminal
  if (choice.drawing.drawing == Drawing::kText) return std::make_unique<TextDisplay>(*this, output);
  return std::make_unique<PixelDisplay>(*this, output, choice.drawing.drawing, choice.drawing.cellWidth,
                                        choice.drawing.cellHeight, choice.traits);
}

void TerminalHost::TellSettingWarning() {
  if (settingWarning_.empty()) return;
  std::fprintf(stderr, "%s\n", settingWarning_.c_str());
  settingWarning_.clear();
}

void PixelDisplay::Start() {
  link_ = LinkQueue(host_.tty_, host_.caps_.startRow >= 0);
  host_.Repaint();
}

void PixelDisplay::Present() {
  if (const monitor::Picture* picture = host_.core_.ScanNow()) Send(*picture);
  else if (held_.Any()) Send(host_.core_.Monitor().Shown());
  host_.Ring();
}

void PixelDisplay::Resized(const Size& size) {
  link_.Forget(host_.StatusReports());
  screen_.SetTerminalRows(size.rows);
  int width = 0, height = 0;
  if (WindowCellSize(host_.tty_, width, height)) screen_.SetCellSize(width, height);
  screen_.Invalidate();
}

void PixelDisplay::Repainted() {
  host_.Send(screen_.Enter());
  if (!host_.core_.Monitor().Shown().empty()) Send(host_.core_.Monitor().Shown());
}

void PixelDisplay::Hidden() { host_.Send(screen_.Leave()); }

std::string PixelDisplay::LeavingPicture() {
  // The pictures give way to the text picture of the same moment, which
  // stays readable once the program has ended.
  if (!host_.sizeOk_) return {};
  return screen_.Leave() + FrameEncoder(output_).Encode(Snapshot(host_.pc_));
}

void PixelDisplay::Send(const monitor::Picture& picture, bool mayHold) {
  // In the background the terminal is the shell's; fg repaints it whole.
  if (!host_.sizeOk_ || host_.background_) return;
  const std::vector<render::CellRect>& changed = host_.core_.Monitor().Changed();
  if (mayHold && LinkBehind(host_, link_)) {
    held_.Add(changed);
    return;
  }
  if (held_.Any()) {
    held_.Add(changed);
    SendFrame(host_, link_, screen_.Frame(picture, held_.Take()), mayHold);
  } else {
    SendFrame(host_, link_, screen_.Frame(picture, changed), mayHold);
  }
  host_.UpdateLeavingBytes(false);
}

bool PixelDisplay::SleepUntil(std::int64_t ns, bool forKey) {
  while (held_.Any() && host_.clock_.NowNs() < ns) {
    if (host_.ReadKeysUntil(std::min(ns, host_.clock_.NowNs() + kLinkLookNs), forKey)) return false;
    if (!LinkBehind(host_, link_)) Send(host_.core_.Monitor().Shown(), true);
  }
  return !host_.ReadKeysUntil(ns, forKey);
}

void PixelDisplay::WaitForKey() {
  if (host_.leavingStale_) host_.UpdateLeavingBytes();
  ShowUntil(host_.clock_.NowNs(), monitor::kNever);
}

void PixelDisplay::ShowUntil(std::int64_t fromNs, std::int64_t untilNs) {
  const bool forKey = untilNs == monitor::kNever;
  host_.core_.ShowUntil(
      fromNs, untilNs, [&](std::int64_t ns) { return SleepUntil(ns, forKey); },
      [&](const monitor::Picture& picture) {
        Send(picture, !forKey);
        host_.Ring();
      });
  host_.Ring();
}

}  // namespace terminal
