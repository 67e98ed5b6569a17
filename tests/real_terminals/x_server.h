#pragma once
// An X server of the test's own (Xvfb, on whatever display number is free)
// and screenshots of its windows.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace real_terminals {

class XServer {
 public:
  XServer();  // throws when Xvfb does not come up
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Window {
  std::string id;  // as xdotool gives it, in decimal
  int width = 0, height = 0;
};

// The window of that title ("class:name": the one visible window of that
// class), once it is mapped; id empty when none shows up within `timeoutMs`.
Window FindWindow(const XServer& x, const std::string& title, int timeoutMs);

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
  }
  bool operator==(const Image&) const = default;
};

// The window's contents as the X server has them, also written to `pngFile`
// for a person to look at; empty on failure.
Image Screenshot(const XServer& x, const Window& w, const std::string& pngFile);

}  // namespace real_terminals
