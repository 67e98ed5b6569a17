/*
 * Starts an X server, finds a program's window on it and reads that window's pixels, all through
 * command-line tools. FindWindow repeats its search until a window has a size, and Screenshot
 * relies on the id and size found there. A window not found or a tool that fails gives an empty
 * result, so callers must check it.
 */
#include "tests/real_terminals/x_server.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "tests/real_terminals/processes.h"
#include "tests/support/xvfb.h"

namespace real_terminals {

XServer::XServer() {
  const testsupport::Xvfb x = testsupport::StartXvfb("1024x768x24");
  pid_ = x.pid;
  display_ = x.display;
}

XServer::~XServer() { Stop(pid_); }

Window FindWindow(const XServer& x, const std::string& title, int timeoutMs) {
  const long long end = NowMs() + timeoutMs;
  const std::string prefix = "class:";
  const bool byClass = title.rfind(prefix, 0) == 0;
  // xdotool takes the name as a pattern: plain words only.
  const bool plain = std::all_of(title.begin(), title.end(), [](unsigned char c) {
    return std::isalnum(c) || c == ' ' || c == '_' || c == '-';
  });
  if (!byClass && (!plain || title.empty())) return {};
  // getwindowgeometry --shell's lines: WINDOW=, X=, Y=, WIDTH=, HEIGHT=, SCREEN=.
  auto value = [](const std::string& info, const std::string& name) {
    // The newline before the name keeps it from matching the end of a longer one. In "\nWIDTH=640"
    // the number starts at 0 + 5 + 2 = 7, past the newline and the equals sign.
    const std::size_t at = info.find("\n" + name + "=");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + name.size() + 2);
  };
  // xdotool on the test's own server, whatever DISPLAY the caller has.
  const std::vector<std::string> xdotool = {"/usr/bin/env", "DISPLAY=" + x.Display(), "/usr/bin/xdotool"};
  auto ask = [&](std::vector<std::string> args, int& status) {
    args.insert(args.begin(), xdotool.begin(), xdotool.end());
    return RunForOutput(args, &status);
  };
  // The search runs at least once, even with a timeout of 0.
  do {
    int status = -1;
    const std::string found = byClass ? ask({"search", "--onlyvisible", "--class", title.substr(prefix.size())}, status)
                                      : ask({"search", "--onlyvisible", "--name", "^" + title + "$"}, status);
    if (status == 0 && !found.empty()) {
      Window w;
      // xdotool prints one id per line; of several matches the first is taken.
      w.id = found.substr(0, found.find('\n'));
      const std::string info = "\n" + ask({"getwindowgeometry", "--shell", w.id}, status);
      if (status == 0) {
        w.width = value(info, "WIDTH");
        w.height = value(info, "HEIGHT");
      }
      if (w.width > 0 && w.height > 0) return w;
    }
    ::usleep(50'000);
  } while (NowMs() < end);
  return {};
}

Image Screenshot(const XServer& x, const Window& w, const std::string& pngFile) {
  int status = -1;
  RunForOutput({"/usr/bin/import", "-display", x.Display(), "-window", w.id, pngFile}, &status);
  if (status != 0) return {};
  Image image;
  const std::string raw = RunForOutput({"/usr/bin/convert", pngFile, "-depth", "8", "rgb:-"}, &status);
  // Three bytes per pixel and no header: 640 by 480 must give 921600 bytes. A window resized since
  // FindWindow fails here.
  if (status != 0 || raw.size() != static_cast<std::size_t>(w.width) * w.height * 3) return {};
  image.width = w.width;
  image.height = w.height;
  image.rgb.assign(raw.begin(), raw.end());
  return image;
}

}  // namespace real_terminals
