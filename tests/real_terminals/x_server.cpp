#include "tests/real_terminals/x_server.h"

#include <poll.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "tests/real_terminals/processes.h"

namespace real_terminals {

XServer::XServer() {
  // Xvfb picks a free display number and writes it to the descriptor given,
  // once it accepts connections.
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
  pid_ = Start({"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten",
                "tcp", "-noreset"});
  ::close(ready[1]);
  std::string number;
  const long long end = NowMs() + 30000;
  for (;;) {
    const long long left = end - NowMs();
    pollfd p{ready[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char c;
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(ready[0]);
  if (number.empty()) {
    Stop(pid_);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number;
}

XServer::~XServer() { Stop(pid_); }

Window FindWindow(const XServer& x, const std::string& title, int timeoutMs) {
  const long long end = NowMs() + timeoutMs;
  const std::regex id(R"(Window id: (0x[0-9a-f]+))"), width(R"(Width: (\d+))"), height(R"(Height: (\d+))"),
      mapped(R"(Map State: IsViewable)");
  do {
    int status = -1;
    const std::string info = RunForOutput({"/usr/bin/xwininfo", "-display", x.Display(), "-name", title}, &status);
    std::smatch m;
    if (status == 0 && std::regex_search(info, mapped)) {
      Window w;
      if (std::regex_search(info, m, id)) w.id = m[1];
      if (std::regex_search(info, m, width)) w.width = std::stoi(m[1]);
      if (std::regex_search(info, m, height)) w.height = std::stoi(m[1]);
      if (!w.id.empty() && w.width > 0 && w.height > 0) return w;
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
  if (status != 0 || raw.size() != static_cast<std::size_t>(w.width) * w.height * 3) return {};
  image.width = w.width;
  image.height = w.height;
  image.rgb.assign(raw.begin(), raw.end());
  return image;
}

}  // namespace real_terminals
