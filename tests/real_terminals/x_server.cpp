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
  const std::regex words(R"([A-Za-z0-9 _-]+)");
  const std::regex width(R"(WIDTH=(\d+))"), height(R"(HEIGHT=(\d+))");
  const std::string prefix = "class:";
  const bool byClass = title.rfind(prefix, 0) == 0;
  if (!byClass && !std::regex_match(title, words)) return {};  // xdotool takes the name as a pattern
  // xdotool on the test's own server, whatever DISPLAY the caller has.
  const std::vector<std::string> xdotool = {"/usr/bin/env", "DISPLAY=" + x.Display(), "/usr/bin/xdotool"};
  auto ask = [&](std::vector<std::string> args, int& status) {
    args.insert(args.begin(), xdotool.begin(), xdotool.end());
    return RunForOutput(args, &status);
  };
  do {
    int status = -1;
    const std::string found = byClass ? ask({"search", "--onlyvisible", "--class", title.substr(prefix.size())}, status)
                                      : ask({"search", "--onlyvisible", "--name", "^" + title + "$"}, status);
    if (status == 0 && !found.empty()) {
      Window w;
      w.id = found.substr(0, found.find('\n'));
      const std::string info = ask({"getwindowgeometry", "--shell", w.id}, status);
      std::smatch m;
      if (status == 0 && std::regex_search(info, m, width)) w.width = std::stoi(m[1]);
      if (status == 0 && std::regex_search(info, m, height)) w.height = std::stoi(m[1]);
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
  if (status != 0 || raw.size() != static_cast<std::size_t>(w.width) * w.height * 3) return {};
  image.width = w.width;
  image.height = w.height;
  image.rgb.assign(raw.begin(), raw.end());
  return image;
}

}  // namespace real_terminals
