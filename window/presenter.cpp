#include "window/presenter.h"
#include "window/x_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "render/text_mode.h"
#include "window/window_manager.h"

namespace window {
namespace {
constexpr int kWidth = render::textWidth;    // 720
constexpr int kHeight = render::textHeight;  // 400
constexpr std::size_t kLineBytes = kWidth * 3;

// SDL's video start-up, tried in a child first: under a Wayland server that
// cannot serve it (one with no output, as weston's headless back end) SDL
// 2.26 dies inside SDL_VideoInit instead of failing. Empty when it starts;
// else why not.
std::string VideoStartsInAChild() {
  // The child's own statuses, apart from those a crash leaves.
  constexpr int kStarted = 0, kRefused = 42;
  const pid_t child = fork();
  if (child < 0) return "";  // no child to try in: the start-up itself tells
  if (child == 0) {
    // Its complaints are the real start-up's to make.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    // A crash is the answer looked for: it is left to kill the child, not
    // to a crash handler the process may carry (a sanitizer's).
    for (const int crash : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(crash, SIG_DFL);
    _exit(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? kStarted : kRefused);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return "";
  if (WIFSIGNALED(status))
    return std::string("SDL's video start-up died of ") + strsignal(WTERMSIG(status)) +
           " under this Wayland server";
  // Any other end is a death too: a crash handler in the process (a
  // sanitizer's, say) turns the signal into an exit status of its own.
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != kStarted && WEXITSTATUS(status) != kRefused))
    return "SDL's video start-up died under this Wayland server";
  return "";
}

// Where the window goes: centred in the part of the desktop no panel takes.
SDL_Rect UsableBounds() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) return usable;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) return {0, 0, mode.w, mode.h};
  return {0, 0, 1440, 1080};  // no size told: the picture's own
}

int CentredIn(int start, int room, int size) { return room > size ? start + (room - size) / 2 : start; }

// The window manager's frame (title bar, borders) is known once the window
// is mapped: the window is made smaller if the frame would not fit beside it
// in the usable area, and placed so that the frame is centred there. Where
// the window system tells no frame (Wayland, no window manager) the first
// placement stands.
void FitFrameInto(SDL_Window* w, const SDL_Rect& usable) {
  int top = 0, left = 0, bottom = 0, right = 0;
  for (int tries = 0; tries < 10; ++tries) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) return;
    if (top || left || bottom || right) break;
    SDL_Delay(10);
  }
  if (!(top || left || bottom || right)) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  const Area fits = InitialSize(usable.w - left - right, usable.h - top - bottom);
  if (fits.width < width) {
    width = fits.width;
    height = fits.height;
    SDL_SetWindowSize(w, width, height);
  }
  SDL_SetWindowPosition(w, CentredIn(usable.x, usable.w, width + left + right) + left,
                        CentredIn(usable.y, usable.h, height + top + bottom) + top);
}

}  // namespace

std::unique_ptr<Presenter> Presenter::Open(const char* title, std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Only the window systems whose server the environment names are tried
  // (an SDL_VIDEODRIVER the user set still rules): probing for a Wayland
  // server that is not there prints complaints of its own.
  std::string drivers;
  if (std::getenv("DISPLAY")) drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty() && !std::getenv("SDL_VIDEODRIVER")) {
    error = "no X11 or Wayland display";
    return nullptr;
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
  if (drivers.find("wayland") != std::string::npos || std::getenv("SDL_VIDEODRIVER")) {
    error = VideoStartsInAChild();
    if (!error.empty()) return nullptr;
  }
  // On X11 first the window's own framebuffer (shared memory), no GPU
  // texture: the picture is scaled here, dot for dot as the tests compute it.
  // Where the window system has none (Wayland), or it fails, SDL's own
  // choice: a texture of the window's size, the same dots. SDL reads the
  // hint at its first window surface after each start of its video, so a
  // second try starts it afresh.
  std::string failures;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("no X11 or Wayland display: ") + SDL_GetError();
      return nullptr;
    }
    // Without a window system SDL falls back on drivers that show nothing
    // to anybody (offscreen, dummy): that is no display.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver != "x11" && driver != "wayland") {
      error = "no X11 or Wayland display";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
    const bool ownFramebuffer = attempt == 0 && driver == "x11";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, ownFramebuffer ? "0" : nullptr);
    const SDL_Rect usable = UsableBounds();
    const Area size = InitialSize(usable.w, usable.h);
    SDL_Window* w = SDL_CreateWindow(title, CentredIn(usable.x, usable.w, size.width),
                                     CentredIn(usable.y, usable.h, size.height), size.width, size.height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
      error = std::string("SDL cannot create a window: ") + SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
    FitFrameInto(w, usable);
    SDL_ClearError();
    std::unique_ptr<Presenter> p(new Presenter(w));
    if (p->Prepare()) {
      SDL_StartTextInput();
      return p;
    }
    const std::string why = SDL_GetError();
    if (!failures.empty()) failures += "; ";
    failures += std::string(ownFramebuffer ? "its own framebuffer: " : "SDL's choice: ") +
                (why.empty() ? "no surface" : why);
    p.reset();  // closes the window and SDL's video
    if (!ownFramebuffer) break;
  }
  error = "SDL gives the window no surface (" + failures + ")";
  return nullptr;
}

Presenter::~Presenter() {
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Presenter::Prepare() {
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return false;
  area_ = PictureArea(surface_->w, surface_->h);
  sourceX_ = NearestSources(area_.width, kWidth);
  sourceY_ = NearestSources(area_.height, kHeight);
  line_.assign(static_cast<std::size_t>(kWidth) * surface_->format->BytesPerPixel, 0);
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  return true;
}

int Presenter::FirstOver(const std::vector<int>& sources, int dot) {
  return static_cast<int>(std::lower_bound(sources.begin(), sources.end(), dot) - sources.begin());
}

void Presenter::DrawCells(const render::CellRect& cells) {
  const int left = cells.column * render::cellWidth, right = (cells.column + cells.columns) * render::cellWidth;
  const int top = cells.row * render::cellHeight, bottom = (cells.row + cells.rows) * render::cellHeight;
  const int x0 = FirstOver(sourceX_, left), x1 = FirstOver(sourceX_, right);
  const int y0 = FirstOver(sourceY_, top), y1 = FirstOver(sourceY_, bottom);
  if (x1 <= x0 || y1 <= y0) return;
  const int bpp = surface_->format->BytesPerPixel;
  const int width = right - left;
  auto* pixels = static_cast<std::uint8_t*>(surface_->pixels);
  const std::uint8_t* previousRow = nullptr;
  int previous = -1;
  for (int y = y0; y < y1; ++y) {
    const int sy = sourceY_[y];
    std::uint8_t* row = pixels + static_cast<std::size_t>(area_.y + y) * surface_->pitch +
                        static_cast<std::size_t>(area_.x + x0) * bpp;
    if (sy == previous) {
      // The same card line as the window line above: a copy of it.
      std::memcpy(row, previousRow, static_cast<std::size_t>(x1 - x0) * bpp);
    } else {
      SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB24, &shown_[sy * kLineBytes + left * 3], width * 3,
                        surface_->format->format, line_.data(), static_cast<int>(line_.size()));
      if (bpp == 4) {
        auto* out = reinterpret_cast<std::uint32_t*>(row);
        const auto* in = reinterpret_cast<const std::uint32_t*>(line_.data());
        for (int x = x0; x < x1; ++x) out[x - x0] = in[sourceX_[x] - left];
      } else {
        for (int x = x0; x < x1; ++x) std::memcpy(row + (x - x0) * bpp, &line_[(sourceX_[x] - left) * bpp], bpp);
      }
    }
    previous = sy;
    previousRow = row;
  }
  rects_.push_back({area_.x + x0, area_.y + y0, x1 - x0, y1 - y0});
}

void Presenter::Show(const monitor::Picture& picture, const std::vector<render::CellRect>& changed) {
  const bool whole = shown_.size() != picture.size();
  if (whole) shown_ = picture;
  else {
    for (const render::CellRect& r : changed)
      for (int y = r.row * render::cellHeight; y < (r.row + r.rows) * render::cellHeight; ++y)
        std::memcpy(&shown_[y * kLineBytes + r.column * render::cellWidth * 3],
                    &picture[y * kLineBytes + r.column * render::cellWidth * 3],
                    static_cast<std::size_t>(r.columns) * render::cellWidth * 3);
  }
  rects_.clear();
  if (!surface_) return;  // none to be had at the last resize; the next one tries again
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;  // nothing drawn, nothing sent
  if (whole) DrawCells({0, 0, render::textColumns, render::textRows});
  else
    for (const render::CellRect& r : changed) DrawCells(r);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  // A surface that went stale under us (the window resized before its
  // event came): taken afresh and drawn whole.
  if (!rects_.empty() && SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0)
    Redraw();
}

void Presenter::Redraw() {
  if (!Prepare()) return;
  if (!shown_.empty() && !(SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0)) {
    rects_.clear();
    DrawCells({0, 0, render::textColumns, render::textRows});
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }
  SDL_UpdateWindowSurface(window_);  // the bars too
}

int Presenter::EventFd() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

void Presenter::WatchWindowSystem() { WatchX(window_); }

void Presenter::ToggleFullScreen() {
  if (fullByHand_ || !HasWindowManager(window_)) {
    // No window manager: the window itself is moved over the whole screen,
    // which an X server with none does at once, and back again.
    if (!fullByHand_) {
      SDL_Rect screen;
      if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0) return;
      SDL_GetWindowPosition(window_, &beforeFull_.x, &beforeFull_.y);
      SDL_GetWindowSize(window_, &beforeFull_.w, &beforeFull_.h);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
      SDL_RaiseWindow(window_);
      fullByHand_ = true;
    } else {
      SDL_SetWindowSize(window_, beforeFull_.w, beforeFull_.h);
      SDL_SetWindowPosition(window_, beforeFull_.x, beforeFull_.y);
      fullByHand_ = false;
    }
    Redraw();
    return;
  }
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Redraw();
}

}  // namespace window
