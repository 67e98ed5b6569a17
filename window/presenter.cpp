#include "window/presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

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

void Presenter::DrawRows(const std::vector<bool>& changed) {
  const int bpp = surface_->format->BytesPerPixel;
  rects_.clear();
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  auto* pixels = static_cast<std::uint8_t*>(surface_->pixels);
  int previous = -1;
  const std::uint8_t* previousRow = nullptr;
  for (int y = 0; y < area_.height; ++y) {
    const int sy = sourceY_[y];
    if (!changed[sy]) {
      previous = -1;
      continue;
    }
    std::uint8_t* row = pixels + static_cast<std::size_t>(area_.y + y) * surface_->pitch +
                        static_cast<std::size_t>(area_.x) * bpp;
    if (sy == previous) {
      // The same card line as the window line above: a copy of it.
      std::memcpy(row, previousRow, static_cast<std::size_t>(area_.width) * bpp);
    } else {
      SDL_ConvertPixels(kWidth, 1, SDL_PIXELFORMAT_RGB24, &shown_[sy * kLineBytes], static_cast<int>(kLineBytes),
                        surface_->format->format, line_.data(), static_cast<int>(line_.size()));
      if (bpp == 4) {
        auto* out = reinterpret_cast<std::uint32_t*>(row);
        const auto* in = reinterpret_cast<const std::uint32_t*>(line_.data());
        for (int x = 0; x < area_.width; ++x) out[x] = in[sourceX_[x]];
      } else {
        for (int x = 0; x < area_.width; ++x) std::memcpy(row + x * bpp, &line_[sourceX_[x] * bpp], bpp);
      }
    }
    previous = sy;
    previousRow = row;
    if (!rects_.empty() && rects_.back().y + rects_.back().h == area_.y + y) ++rects_.back().h;
    else rects_.push_back({area_.x, area_.y + y, area_.width, 1});
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
}

void Presenter::Show(const monitor::Picture& picture) {
  std::vector<bool> changed(kHeight, true);
  if (shown_.size() == picture.size()) {
    for (int y = 0; y < kHeight; ++y)
      changed[y] = std::memcmp(&shown_[y * kLineBytes], &picture[y * kLineBytes], kLineBytes) != 0;
  }
  shown_ = picture;
  DrawRows(changed);
  if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

void Presenter::Redraw() {
  if (!Prepare()) return;
  if (!shown_.empty()) DrawRows(std::vector<bool>(kHeight, true));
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
