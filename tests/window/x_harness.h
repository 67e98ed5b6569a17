#pragma once
// A real X server for end-to-end tests of the window programs: Xvfb on a
// display number it picks itself, with the openbox window manager (so full
// screen and closing a window go through a window manager, as on a desktop),
// a program started in it, keys typed with xdotool, the window resized with
// xdotool and closed with wmctrl, and screenshots of the window taken with
// ImageMagick's import.
//
//   xtest::XServer x;                                  // sets DISPLAY for this process
//   xtest::WindowProgram p(APPGEN_WINDOW, {.workingDirectory = dir});
//   p.WaitForWindow(kTimeoutMs);
//   p.Key("Down Return");  p.Type("Tallow");           // xdotool key names, UTF-8 text
//   xtest::Image shot = p.Screenshot();                // the window's pixels, RGB
//   p.Close();  int status = p.WaitExit(kTimeoutMs);   // wait(2) status
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace xtest {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row by row, 3 bytes a dot
};

class XServer {
 public:
  // `panel`: rows at the foot of the screen that the window manager keeps
  // free, as a desktop's panel does (openbox's margins): the usable area is
  // the rest. `windowManager` false: a bare X server, as in a kiosk.
  explicit XServer(int width = 1600, int height = 1200, int panel = 0, bool windowManager = true);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& Display() const { return display_; }
  pid_t ServerPid() const { return xvfb_; }

 private:
  pid_t xvfb_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
};

// The window's frame on the screen, as the window manager drew it around the
// client (xwininfo and _NET_FRAME_EXTENTS).
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
Rect FrameOf(const std::string& window);

// Debian's weston, a Wayland server of the test's own, its socket in a fresh
// runtime folder: nested in the X server as one window of its size
// (kX11Backend; the X server must be started first), or with no screen at
// all (kHeadlessBackend). Sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR for this
// process; programs started while DISPLAY is unset see only weston.
class Weston {
 public:
  enum Backend { kX11Backend, kHeadlessBackend };
  Weston(Backend backend, int width, int height);
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;
  std::string Log() const;

 private:
  void TakeThePointerOff(int width, std::chrono::steady_clock::time_point start);

  testsupport::TempDir runtime_;
  pid_t pid_ = -1;
  std::string runtimeDir_;
  std::string log_;
};

// The X server's whole screen, as ImageMagick's import reads it.
Image RootScreenshot();
// Where `part` stands in `whole` dot for dot; false when nowhere.
bool Find(const Image& whole, const Image& part, int& x, int& y);

class WindowProgram {
 public:
  struct Options {
    std::string workingDirectory;  // empty: the test's own
    std::string stdoutFile;        // empty: a terminal, so the screen
  };
  WindowProgram(const std::string& binary, const Options& options);
  ~WindowProgram();  // kills the program if it still runs
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  // Waits until the program has mapped its window and the window has the focus.
  bool WaitForWindow(int timeoutMs);
  void Key(const std::string& keys);
  void Type(const std::string& utf8);
  void Resize(int width, int height);
  void Close();  // as the window's close button does
  Image Screenshot() const;
  void Signal(int sig);
  // The program's status as wait(2) gives it; -1 when it has not ended in time.
  int WaitExit(int timeoutMs);
  std::string Stderr() const;
  std::string Title() const;
  pid_t Pid() const { return pid_; }
  const std::string& Window() const { return window_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
  std::string window_;
  std::string stderrFile_;
  int terminal_ = -1;  // the pty whose other side is the program's standard output
};

// Runs a command with the test's environment; its standard output.
std::string Run(const std::vector<std::string>& argv, int* status = nullptr);

// Writes an image as a PNG file (for looking at, and for the README).
bool SavePng(const std::string& path, const Image& image);

}  // namespace xtest
