// appgen's window under sway, Debian's wlroots compositor, with no screen
// (its headless back end), typed into by wtype, which makes a virtual
// keyboard of its own for every call: each enters the window with a key
// held. SDL 2.26 with libxkbcommon 1.5 crashed there (window/
// keyboard_layout_guard.cpp); five runs, each typed into twice and ended with
// its keys, must all end with status 0. sway refuses to run as root: as root
// the test runs sway, the program and wtype as nobody.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 40000;
constexpr uid_t kNobody = 65534;

bool Within(Clock::time_point start, int ms) { return Clock::now() - start < std::chrono::milliseconds(ms); }
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// The command as the user the compositor runs as.
std::vector<std::string> AsUser(std::vector<std::string> argv) {
  if (::geteuid() == 0)
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return argv;
}

// A folder of the test's that the user the compositor runs as owns.
void GiveToUser(const fs::path& folder) {
  if (::geteuid() == 0 && ::chown(folder.c_str(), kNobody, kNobody) != 0)
    throw std::runtime_error("cannot hand " + folder.string() + " to nobody");
}

pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& dir,
            const fs::path& log) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setpgid(0, 0);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// The status as wait(2) gives it; -1 when it has not ended in time.
int WaitExit(pid_t pid, int timeoutMs) {
  const auto start = Clock::now();
  int status = 0;
  do {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    Pause();
  } while (Within(start, timeoutMs));
  return -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  if (WaitExit(pid, 3000) == -1) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Sway {
 public:
  Sway() {
    GiveToUser(runtime_.path);
    runtime_.Write("config", "xwayland disable\noutput HEADLESS-1 resolution 1440x1080\n");
    env_ = {"XDG_RUNTIME_DIR=" + runtime_.path.string(), "HOME=" + runtime_.path.string(),
            "PATH=/usr/bin:/bin", "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
    pid_ = Start(AsUser({"/usr/bin/sway", "-c", (runtime_.path / "config").string()}), env_, runtime_.path,
                 runtime_.path / "sway.log");
    const auto start = Clock::now();
    while (Within(start, kTimeoutMs) && (socket_.empty() || ipc_.empty())) {
      for (const auto& e : fs::directory_iterator(runtime_.path)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("wayland-", 0) == 0 && !name.ends_with(".lock")) socket_ = name;
        if (name.rfind("sway-ipc.", 0) == 0) ipc_ = e.path().string();
      }
      if (socket_.empty() || ipc_.empty()) Pause();
    }
    if (socket_.empty() || ipc_.empty()) {
      const std::string log = Read(runtime_.path / "sway.log");
      Stop(pid_);
      throw std::runtime_error("sway did not start: " + log);
    }
    env_.push_back("WAYLAND_DISPLAY=" + socket_);
    env_.push_back("SWAYSOCK=" + ipc_);
  }
  ~Sway() { Stop(pid_); }
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;

  const std::vector<std::string>& Environment() const { return env_; }
  // Runs a client to its end (swaymsg, wtype): its standard output.
  std::string Run(const std::vector<std::string>& argv) const {
    std::vector<std::string> full = {"/usr/bin/env", "-i"};
    full.insert(full.end(), env_.begin(), env_.end());
    full.insert(full.end(), argv.begin(), argv.end());
    return pty::RunWithoutTerminal(AsUser(full)).stdoutText;
  }
  // The window of process `pid` has the keyboard focus.
  bool Focused(pid_t pid) const {
    const std::string tree = Run({"/usr/bin/swaymsg", "-r", "-t", "get_tree"});
    const std::size_t at = tree.find("\"pid\": " + std::to_string(pid) + ",");
    if (at == std::string::npos) return false;
    const std::size_t start = tree.rfind("\"id\":", at), focused = tree.find("\"focused\": true");
    return focused != std::string::npos && focused > start && focused < tree.find("\"pid\":", start);
  }

 private:
  testsupport::TempDir runtime_;
  pid_t pid_ = -1;
  std::string socket_, ipc_;
  std::vector<std::string> env_;
};

TEST(WindowOnSway, AVirtualKeyboardTypesAndNothingCrashes) {
  for (const char* tool : {"/usr/bin/sway", "/usr/bin/wtype", "/usr/bin/swaymsg", "/usr/bin/setpriv"})
    ASSERT_EQ(::access(tool, X_OK), 0) << tool;
  Sway sway;
  for (int run = 1; run <= 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    testsupport::TempDir dir;
    GiveToUser(dir.path);
    // In a sanitized build memory faults still end the run with a report;
    // the leak check is left to the X tests: SDL's Wayland keyboard keeps a
    // state of libxkbcommon's for every virtual keyboard that replaced
    // another, in libraries it unloads before the check could name them.
    std::vector<std::string> env = sway.Environment();
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    const pid_t pid = Start(AsUser({APPGEN_WINDOW}), env, dir.path, dir.path / "appgen.log");
    const auto start = Clock::now();
    bool focused = false;
    while (!(focused = sway.Focused(pid)) && Within(start, kTimeoutMs) && ::waitpid(pid, nullptr, WNOHANG) == 0)
      Pause();
    ASSERT_TRUE(focused) << Read(dir.path / "appgen.log");
    // SDL 2.26 drops the key held as a keyboard enters (it reports only the
    // modifiers among them): each call starts with Shift, which the menu
    // passes by. Up to the menu's last item, the exit, and Enter; then any
    // key ends its credits. Typed again and again until the program ends,
    // since keys typed before the menu shows may go unread.
    int status = -1, calls = 0;
    for (const auto typing = Clock::now(); status == -1 && Within(typing, kTimeoutMs); ++calls) {
      // The pause lets the new keyboard's entry pass before the keys that
      // count, which on a busy machine could otherwise be the key held.
      sway.Run({"/usr/bin/wtype", "-k", "Shift_L", "-s", "300", "-k", "Up", "-k", "Return"});
      status = WaitExit(pid, 700);
    }
    if (status == -1) Stop(pid);
    ASSERT_NE(status, -1) << "still running after its keys";
    EXPECT_GE(calls, 2) << "ended before its credits took a key";
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by " << strsignal(WTERMSIG(status)) << "\n"
                                      << Read(dir.path / "appgen.log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir.path / "appgen.log");
  }
}

}  // namespace
