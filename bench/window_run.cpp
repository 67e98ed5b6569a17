// The window host's cost under a real X server (Xvfb with openbox): the
// loader's whole run in a window at its first size (1440x1080), against the
// sum of its waits, with the CPU the host spends (all its threads) and what
// the X server spends drawing, and the frames presented; then appgen-window
// idle at its menu for 10 s, waiting for a key with the cursor blinking.
//   build/bin/window_bench [runs]
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "loader/loader.h"
#include "machine/machine.h"
#include "tests/window/x_harness.h"
#include "window/presenter.h"
#include "window/speaker.h"
#include "window/window_host.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

double SelfCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return Ms(u.ru_utime) + Ms(u.ru_stime);
}

// A process's user and system time so far, from /proc.
double ProcessCpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) {
      stime = std::stol(f);
      break;
    }
  }
  return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::uint64_t WaitsOfTheLoader() {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  dos::RunProgram(pc, host, loader::LoaderMain);
  return host.TotalDelayMs();
}
}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  // The figures go where standard output went; the programs' own standard
  // output is a terminal (a pseudo-terminal nobody reads, whose buffer holds
  // their few texts), so their texts go on the screen as when a user starts
  // them from one.
  std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    std::fprintf(report, "no pseudo-terminal for the programs' standard output\n");
    return 1;
  }
  const int screen = open(ptsname(terminal), O_WRONLY | O_NOCTTY);
  dup2(screen, STDOUT_FILENO);
  close(screen);
  const double waitsMs = static_cast<double>(WaitsOfTheLoader());
  xtest::XServer x(1600, 1200);
  std::fprintf(report, "loader in a 1440x1080 window under Xvfb; waits %.0f ms\n", waitsMs);
  std::fprintf(report, "%4s %10s %9s %9s %9s %11s %8s\n", "run", "wall ms", "vs waits", "CPU ms", "CPU/wall", "X server ms",
              "frames");
  for (int run = 1; run <= runs; ++run) {
    std::string error;
    auto presenter = window::Presenter::Open("loader", error);
    if (!presenter) {
      std::fprintf(report, "no window: %s\n", error.c_str());
      return 1;
    }
    window::Speaker speaker;
    machine::Machine pc;
    window::WindowHost host(pc, *presenter, speaker);
    const double cpu0 = SelfCpuMs(), server0 = ProcessCpuMs(x.ServerPid());
    const auto start = Clock::now();
    dos::RunProgram(pc, host, loader::LoaderMain);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpuMs = SelfCpuMs() - cpu0, serverMs = ProcessCpuMs(x.ServerPid()) - server0;
    std::fprintf(report, "%4d %10.1f %+8.2f%% %9.1f %8.2f%% %11.1f %8llu\n", run, wallMs, (wallMs - waitsMs) / waitsMs * 100.0,
                cpuMs, cpuMs / wallMs * 100.0, serverMs, static_cast<unsigned long long>(host.FramesPresented()));
  }

  // appgen reaches its menu after about 5 s of loading text, title and fades.
  xtest::WindowProgram appgen(APPGEN_WINDOW, {"/tmp", ""});
  if (!appgen.WaitForWindow(30000)) {
    std::fprintf(report, "appgen-window did not open its window\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(8));
  const double idle0 = ProcessCpuMs(appgen.Pid()), server0 = ProcessCpuMs(x.ServerPid());
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double idleMs = ProcessCpuMs(appgen.Pid()) - idle0, serverMs = ProcessCpuMs(x.ServerPid()) - server0;
  std::fprintf(report, "appgen idle at its menu for 10 s: CPU %.0f ms (%.2f%%), X server %.0f ms\n", idleMs, idleMs / 100.0,
              serverMs);
  appgen.Signal(SIGTERM);
  appgen.WaitExit(10000);
  return 0;
}
