#include "tests/window/x_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "render/png.h"
#include "tests/pty/child.h"
#include "tests/pty/pty_harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"

namespace xtest {
namespace {

using Clock = std::chrono::steady_clock;

bool Within(Clock::time_point start, int timeoutMs) {
  return Clock::now() - start < std::chrono::milliseconds(timeoutMs);
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// `out` empty: /dev/null; `terminal` set: that terminal (a pty's other side).
pid_t Spawn(const std::vector<std::string>& argv, const std::string& workingDirectory, const std::string& out,
            const std::string& err, const std::string& terminal = "") {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();
    const int in = open("/dev/null", O_RDONLY);
    const int o = !terminal.empty() ? open(terminal.c_str(), O_WRONLY | O_NOCTTY)
                                    : open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pty::KillChild(pid);
}

// A PPM (P6) as ImageMagick writes it: header words, maybe comments, then the dots.
Image ReadPpm(const std::string& bytes) {
  Image image;
  std::size_t at = 0;
  auto word = [&]() {
    std::string w;
    while (at < bytes.size()) {
      const char c = bytes[at];
      if (c == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!w.empty()) break;
        ++at;
      } else {
        w += c;
        ++at;
      }
    }
    return w;
  };
  if (word() != "P6") return image;
  const int width = std::atoi(word().c_str());
  const int height = std::atoi(word().c_str());
  if (word() != "255") return image;
  ++at;  // the one white-space byte before the dots
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  if (width <= 0 || height <= 0 || bytes.size() < at + size) return image;
  image.width = width;
  image.height = height;
  image.rgb.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
  return image;
}

// xdotool types a character its keyboard map lacks by binding it to a spare
// key for a moment, and a client that reads the key after the binding is
// undone sees nothing; so the map gets an e acute (on F13) and the section
// and pilcrow signs (on F14, the pilcrow with Shift) of its own.
void GiveTheKeyboardAnEAcute();

}  // namespace

std::string Run(const std::vector<std::string>& argv, int* status) {
  std::vector<std::string> full = argv;
  if (!full.empty() && full[0].find('/') == std::string::npos) full[0] = "/usr/bin/" + full[0];
  const pty::Outcome o = pty::RunWithoutTerminal(full);
  if (status) *status = o.status;
  return o.stdoutText;
}

namespace {
void GiveTheKeyboardAnEAcute() {
  std::string map = Run({"setxkbmap", "-print"});
  const std::size_t symbols = map.find("xkb_symbols");
  const std::size_t end = symbols == std::string::npos ? symbols : map.find("};", symbols);
  if (end == std::string::npos) throw std::runtime_error("no keyboard map to add to");
  map.insert(end, " key <FK13> { [ eacute, Eacute ] }; key <FK14> { [ section, paragraph ] }; ");
  const testsupport::TempDir folder;
  const std::string name = (folder.path / "keymap").string();
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, map.data(), map.size()) != static_cast<ssize_t>(map.size()))
    throw std::runtime_error("cannot write the keyboard map");
  close(fd);
  int status = -1;
  Run({"xkbcomp", "-w", "0", name, std::getenv("DISPLAY")}, &status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("xkbcomp failed");
}
}  // namespace

XServer::XServer(int width, int height, int panel, bool windowManager) {
  const testsupport::Xvfb x = testsupport::StartXvfb(std::to_string(width) + "x" + std::to_string(height) + "x24");
  xvfb_ = x.pid;
  display_ = x.display;
  setenv("DISPLAY", display_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  GiveTheKeyboardAnEAcute();
  if (!windowManager) return;
  // openbox runs its --startup command once it manages windows; a window
  // mapped before then may never be.
  // A folder of this process's own: the window manager makes the file in it.
  const testsupport::TempDir folder;
  const std::string ready = (folder.path / "ready").string();
  std::vector<std::string> argv = {"openbox", "--sm-disable", "--startup", "touch " + ready};
  if (panel > 0) {
    // Read by openbox as it starts, before it makes the file above.
    const std::string config = (folder.path / "rc.xml").string();
    const std::string xml = "<?xml version=\"1.0\"?><openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                            "<margins><top>0</top><bottom>" + std::to_string(panel) +
                            "</bottom><left>0</left><right>0</right></margins></openbox_config>\n";
    const int cfd = open(config.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = cfd >= 0 && write(cfd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
    if (cfd >= 0) close(cfd);
    if (!written) throw std::runtime_error("cannot write openbox's settings");
    argv.insert(argv.end(), {"--config-file", config});
  }
  windowManager_ = Spawn(argv, "", "", "");
  const auto start = Clock::now();
  while (Within(start, 30000)) {
    if (access(ready.c_str(), F_OK) == 0) return;
    Pause();
  }
  throw std::runtime_error("the window manager did not start");
}

XServer::~XServer() {
  Stop(windowManager_);
  Stop(xvfb_);
}

Rect FrameOf(const std::string& window) {
  Rect r;
  std::istringstream info(Run({"xwininfo", "-id", window}));
  for (std::string line; std::getline(info, line);) {
    const auto value = [&](const char* key) {
      const std::size_t at = line.find(key);
      return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + std::strlen(key));
    };
    if (int v = value("Absolute upper-left X:"); v >= 0) r.x = v;
    if (int v = value("Absolute upper-left Y:"); v >= 0) r.y = v;
    if (int v = value("Width:"); v >= 0) r.width = v;
    if (int v = value("Height:"); v >= 0) r.height = v;
  }
  // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
  const std::string extents = Run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
  int left = 0, right = 0, top = 0, bottom = 0;
  const std::size_t eq = extents.find('=');
  if (eq != std::string::npos) std::sscanf(extents.c_str() + eq + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom);
  return {r.x - left, r.y - top, r.width + left + right, r.height + top + bottom};
}

Weston::Weston(Backend backend, int width, int height) {
  // A fresh folder is 0700, as Wayland wants its runtime folder.
  runtimeDir_ = runtime_.path.string();
  log_ = runtimeDir_ + "/log";
  setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
  const std::string socket = "wayland-test";
  pid_ = Spawn({"weston", backend == kX11Backend ? "--backend=x11-backend.so" : "--backend=headless-backend.so",
                "--socket=" + socket, "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                "--idle-time=0", "--use-pixman", "--no-config"},
               "", log_, log_);
  const std::string path = runtimeDir_ + "/" + socket;
  const auto start = Clock::now();
  while (Within(start, 30000)) {
    if (access(path.c_str(), F_OK) == 0 && Log().find("launching") != std::string::npos) {
      setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
      if (backend == kX11Backend) TakeThePointerOff(width, start);
      return;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    Pause();
  }
  throw std::runtime_error("weston did not start: " + Log());
}

// Nested in X, weston draws a pointer of its own, first in the middle of its
// output, where a client's window opens. Taken by the X pointer to the
// middle of weston's panel (at the top, 32 rows), away from the launcher
// icon at its left whose tooltip hangs over a window, it spoils no picture a
// test looks for in a window. A move made before weston takes pointer motion is lost,
// so it is made again until weston's picture below its panel (32 rows) shows
// only its grey background: the pointer is drawn in pure black and white,
// and an output not drawn yet is black.
void Weston::TakeThePointerOff(int width, std::chrono::steady_clock::time_point start) {
  std::string window;
  while (window.empty() && Within(start, 30000)) {
    std::istringstream ids(Run({"xdotool", "search", "--onlyvisible", "--class", "weston"}));
    if (!(ids >> window)) Pause();
  }
  if (window.empty()) throw std::runtime_error("weston's window did not show in the X server: " + Log());
  while (Within(start, 60000)) {
    Run({"xdotool", "mousemove", "--window", window, std::to_string(width / 2), "6"});
    const Image output = ReadPpm(Run({"import", "-window", window, "-depth", "8", "ppm:-"}));
    bool pointer = output.height <= 32;
    for (std::size_t at = static_cast<std::size_t>(32) * output.width * 3; !pointer && at < output.rgb.size(); at += 3) {
      const std::uint8_t* p = &output.rgb[at];
      pointer = (p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 255 && p[1] == 255 && p[2] == 255);
    }
    if (!pointer) return;
    Pause();
  }
  throw std::runtime_error("weston's pointer stayed over its output's middle, or weston drew nothing there");
}

Weston::~Weston() {
  Stop(pid_);
  unsetenv("WAYLAND_DISPLAY");
}

std::string Weston::Log() const {
  std::ifstream in(log_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Image RootScreenshot() { return ReadPpm(Run({"import", "-window", "root", "-depth", "8", "ppm:-"})); }

bool Find(const Image& whole, const Image& part, int& x, int& y) {
  if (part.width > whole.width || part.height > whole.height) return false;
  // The middle row first: it holds the picture, so a wrong place fails early.
  const int middle = part.height / 2;
  auto rowMatches = [&](int ox, int oy, int row) {
    return std::memcmp(&whole.rgb[(static_cast<std::size_t>(oy + row) * whole.width + ox) * 3],
                       &part.rgb[static_cast<std::size_t>(row) * part.width * 3],
                       static_cast<std::size_t>(part.width) * 3) == 0;
  };
  for (int oy = 0; oy + part.height <= whole.height; ++oy) {
    for (int ox = 0; ox + part.width <= whole.width; ++ox) {
      if (!rowMatches(ox, oy, middle)) continue;
      bool all = true;
      for (int row = 0; row < part.height && all; ++row) all = rowMatches(ox, oy, row);
      if (all) {
        x = ox;
        y = oy;
        return true;
      }
    }
  }
  return false;
}

WindowProgram::WindowProgram(const std::string& binary, const Options& options) {
  std::string name = (std::filesystem::temp_directory_path() / "window_stderr_XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd >= 0) close(fd);
  stderrFile_ = name;
  std::string terminal;
  if (options.stdoutFile.empty()) {
    // Started from a terminal: standard output is the screen. The texts
    // that reach the terminal too are a few lines, which its buffer holds.
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0)
      throw std::runtime_error("no pseudo-terminal for the program's standard output");
    terminal = ptsname(terminal_);
  }
  pid_ = Spawn({binary}, options.workingDirectory, options.stdoutFile, stderrFile_, terminal);
}

WindowProgram::~WindowProgram() {
  if (!ended_) Stop(pid_);
  if (terminal_ >= 0) close(terminal_);
  unlink(stderrFile_.c_str());
}

bool WindowProgram::WaitForWindow(int timeoutMs) {
  const auto start = Clock::now();
  while (window_.empty() && Within(start, timeoutMs)) {
    std::istringstream ids(Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_)}));
    if (!(ids >> window_)) Pause();
  }
  // Keys typed with xdotool go to the window that has the input focus.
  std::string focused;
  while (!window_.empty() && Within(start, timeoutMs)) {
    Run({"xdotool", "windowfocus", window_});
    std::istringstream focus(Run({"xdotool", "getwindowfocus"}));
    if (focus >> focused && focused == window_) return true;
    Pause();
  }
  int status = 0;
  const bool running = waitpid(pid_, &status, WNOHANG) == 0;
  std::fprintf(stderr, "window %s, focus on %s; the program %s; the windows:\n%s\n", window_.c_str(), focused.c_str(),
               running ? "runs" : "has ended", Run({"xwininfo", "-root", "-tree"}).c_str());
  return false;
}

void WindowProgram::Key(const std::string& keys) {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "20"};
  std::istringstream in(keys);
  for (std::string k; in >> k;) argv.push_back(k);
  Run(argv);
}

// xdotool reads its text in the locale's character set: UTF-8, whatever the caller's.
void WindowProgram::Type(const std::string& utf8) {
  Run({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--delay", "20", utf8});
}

void WindowProgram::Resize(int width, int height) {
  Run({"xdotool", "windowsize", "--sync", window_, std::to_string(width), std::to_string(height)});
}

void WindowProgram::Close() { Run({"wmctrl", "-i", "-c", window_}); }

Image WindowProgram::Screenshot() const { return ReadPpm(Run({"import", "-window", window_, "-depth", "8", "ppm:-"})); }

std::string WindowProgram::Title() const {
  std::string title = Run({"xdotool", "getwindowname", window_});
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

void WindowProgram::Signal(int sig) { kill(pid_, sig); }

int WindowProgram::WaitExit(int timeoutMs) {
  const auto start = Clock::now();
  while (!ended_ && Within(start, timeoutMs)) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    else Pause();
  }
  return ended_ ? status_ : -1;
}

std::string WindowProgram::Stderr() const {
  std::string text;
  if (FILE* f = std::fopen(stderrFile_.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

bool SavePng(const std::string& path, const Image& image) {
  return render::WritePng(path, image.rgb, image.width, image.height);
}

}  // namespace xtest
