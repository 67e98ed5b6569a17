#include "window/presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/text_mode.h"

namespace window {
namespace {
constexpr int kWidth = render::textWidth;    // 720
constexpr int kHeight = render::textHeight;  // 400
constexpr std::size_t kLineBytes = kWidth * 3;
}  // namespace

std::unique_ptr<Presenter> Presenter::Open(const char* title, std::string& error) {
  // The window's own framebuffer (shared memory on X11), never a GPU texture:
  // the picture is scaled here, dot for dot as the tests compute it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no X11 or Wayland display: ") + SDL_GetError();
    return nullptr;
  }
  // Without a window system SDL falls back on drivers that show nothing to
  // anybody (offscreen, dummy): that is no display.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver != "x11" && driver != "wayland") {
    error = "no X11 or Wayland display";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1440, 1080};
  const Area size = InitialSize(usable.w, usable.h);
  SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                   SDL_WINDOW_RESIZABLE);
  if (!w) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<Presenter> p(new Presenter(w));
  if (!p->Prepare()) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_StartTextInput();
  return p;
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
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  if (whole) DrawCells({0, 0, render::textColumns, render::textRows});
  else
    for (const render::CellRect& r : changed) DrawCells(r);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

void Presenter::Redraw() {
  if (!Prepare()) return;
  if (!shown_.empty()) {
    rects_.clear();
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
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

void Presenter::ToggleFullScreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Redraw();
}

}  // namespace window
