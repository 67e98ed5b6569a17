// The loader's whole run on a pseudo-terminal at 80x25, against the sum of
// its waits: how far the wall time strays from the waits, how much CPU the
// host spends, and how many bytes the terminal is sent, set against the cells
// that the frames must change (the same run replayed on the headless host
// under the host's own frame pacing).
//   build/bin/terminal_bench [path/to/loader] [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/runtime.h"
#include "headless/headless_host.h"
#include "loader/loader.h"
#include "render/utf8.h"
#include "terminal/frame_encoder.h"
#include "terminal/pacing.h"
#include "tests/pty/pty_harness.h"

namespace {
// 13,675 ms of the script's own delays and 501 ms of fade steps.
constexpr double kWaitsMs = 14176.0;

double Ms(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

struct FrameNeeds {
  std::size_t frames = 0;
  std::size_t changedCells = 0;
  std::size_t glyphBytes = 0;  // a changed cell costs at least its glyph, whatever changed
};

// Every frame the pacing sends, and what it changes from the frame before.
FrameNeeds Replay() {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  FrameNeeds needs;
  terminal::PacingState pacing;
  terminal::Screen sent{}, previous{};
  bool first = true;
  host.onDelay = [&](unsigned ms) {
    const terminal::Screen now = terminal::Snapshot(pc);
    const bool changed = first || !(now == previous);
    previous = now;
    if (!terminal::SendBeforeWait(pacing, pc.clockMs, ms, changed)) return;
    ++needs.frames;
    for (std::size_t i = 0; i < now.cells.size(); ++i) {
      if (!first && now.cells[i] == sent.cells[i]) continue;
      ++needs.changedCells;
      std::string glyph;
      utf8::Append(glyph, now.cells[i].glyph);
      needs.glyphBytes += glyph.size();
    }
    sent = now;
    first = false;
  };
  dos::RunProgram(pc, host, loader::LoaderMain);
  return needs;
}
}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string loader = argc > 1 ? argv[1] : (self.parent_path() / "loader").string();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (access(loader.c_str(), X_OK) != 0) {
    std::printf("skipped: %s is not built\n", loader.c_str());
    return 0;
  }
  const FrameNeeds needs = Replay();
  std::printf("loader on an 80x25 pseudo-terminal; waits %.0f ms\n", kWaitsMs);
  std::printf("frames %zu, changed cells %zu, at least %zu bytes of glyphs\n", needs.frames, needs.changedCells,
              needs.glyphBytes);
  std::printf("%4s %10s %9s %9s %9s %10s %8s\n", "run", "wall ms", "vs waits", "CPU ms", "CPU/wall", "bytes",
              "B/cell");
  for (int run = 1; run <= runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    pty::Session s({loader});
    const int status = s.WaitExit(60000);
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status == -1 || !WIFEXITED(status)) {
      std::printf("run %d: the loader did not end normally (status %d)\n", run, status);
      return 1;
    }
    const double cpuMs = Ms(s.Usage().ru_utime) + Ms(s.Usage().ru_stime);
    std::printf("%4d %10.1f %+8.2f%% %9.1f %8.2f%% %10zu %8.2f\n", run, wallMs, (wallMs - kWaitsMs) / kWaitsMs * 100.0,
                cpuMs, cpuMs / wallMs * 100.0, s.BytesReceived(),
                static_cast<double>(s.BytesReceived()) / static_cast<double>(needs.changedCells));
  }
  return 0;
}
