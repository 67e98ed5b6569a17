#pragma once
// The desktop window that shows the card's picture: opened at its first size
// (scaling.h), resizable, full screen on request; each picture is scaled on
// the CPU into the window's own surface and only the window lines whose card
// lines changed are sent to the display, so a frame costs what it changes.
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "monitor/monitor.h"
#include "render/text_mode.h"
#include "window/scaling.h"

namespace window {

class Presenter {
 public:
  // The window, titled `title`; null, with `error` set, when there is no
  // display or SDL cannot open a window on it.
  static std::unique_ptr<Presenter> Open(const char* title, std::string& error);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Shows the card's 720x400 picture, of which the cells in `changed` differ
  // from the picture shown before.
  void Show(const monitor::Picture& picture, const std::vector<render::CellRect>& changed);
  // The window's surface is lost or stale (resized, exposed, full screen
  // toggled): draws everything again.
  void Redraw();
  void ToggleFullScreen();

  // The window system's connection, to sleep on until an event comes (a
  // file descriptor); -1 where SDL's own event wait must do.
  int EventFd() const;
  // The window's end from outside is watched for (WatchX).
  void WatchWindowSystem();

 private:
  explicit Presenter(SDL_Window* window) : window_(window) {}
  bool Prepare();  // (re)takes the surface and the scaling tables for the window's size
  // The window's dots over the card's cells in `cells`, from shown_.
  void DrawCells(const render::CellRect& cells);
  // The first window dot whose source is at or after card dot `dot`.
  static int FirstOver(const std::vector<int>& sources, int dot);

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  Area area_;
  std::vector<int> sourceX_, sourceY_;
  monitor::Picture shown_;          // the card's picture the window holds
  std::vector<std::uint8_t> line_;  // one card line in the surface's pixel format
  std::vector<SDL_Rect> rects_;
  // Full screen made here, with no window manager to ask: the window's place
  // and size before it, to go back to.
  bool fullByHand_ = false;
  SDL_Rect beforeFull_{0, 0, 0, 0};
};

}  // namespace window
