#include "tests/real_terminals/x_server.h"

#include <unistd.h>

#include <regex>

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
  const std::regex id(R"(Window id: (0x[0-9a-f]+))"), width(R"(Width: (\d+))"), height(R"(Height: (\d+))"),
      mapped(R"(Map State: IsViewable)");
  const std::string prefix = "class:";
  const bool byClass = title.rfind(prefix, 0) == 0;
  do {
    int status = -1;
    std::vector<std::string> ask = {"/usr/bin/xwininfo", "-display", x.Display(), "-name", title};
    if (byClass) {
      const std::string found = RunForOutput({"/usr/bin/xdotool", "search", "--onlyvisible", "--class",
                                              title.substr(prefix.size())}, &status);
      if (status != 0 || found.empty()) {
        ::usleep(50'000);
        continue;
      }
      ask = {"/usr/bin/xwininfo", "-display", x.Display(), "-id", found.substr(0, found.find('\n'))};
    }
    const std::string info = RunForOutput(ask, &status);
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
