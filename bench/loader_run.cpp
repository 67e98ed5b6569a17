// The loader's whole run on a pseudo-terminal at 80x25, against the sum of
// its waits: how far the wall time strays from the waits, how much CPU the
// host spends, and how many bytes the terminal is sent, set against the cells
// that the frames must change. The waits and the frames come from the same run
// replayed on the headless host under the terminal host's own frame plan.
//   build/bin/terminal_bench [path/to/loader] [runs] [text|kitty|sixel] [TERM] [WxH]
// The third names the drawing (KAVREN_GRAPHICS); the terminal's size report
// gives cells of 10x20 pixels, a common size, to scale the pictures to, or
// of W x H pixels (20x40: a large font on a high-resolution screen). With a
// TERM the terminal is described so and COLORTERM is unset (24-bit colour
// otherwise).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "loader/loader.h"
#include "render/utf8.h"
#include "terminal/frame_encoder.h"
#include "terminal/pacing.h"
#include "tests/pty/pty_harness.h"

namespace {
double Ms(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

struct Replayed {
  std::uint64_t waitsMs = 0;  // every wait of the run, the fade steps' too
  std::size_t frames = 0;
  std::size_t changedCells = 0;
  std::size_t glyphBytes = 0;  // a changed cell costs at least its glyph, whatever changed
};

// The run on the headless host, with the frames the terminal host sends (its
// own FramePlan: the start, the waits it paces, the end), and what each frame
// changes from the one before; the first changes every cell of a cleared
// terminal.
Replayed Replay() {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  Replayed r;
  terminal::FramePlan plan;
  std::optional<terminal::Screen> sent;
  auto frame = [&](const terminal::Screen& now) {
    ++r.frames;
    for (std::size_t i = 0; i < now.cells.size(); ++i) {
      if (sent && now.cells[i] == sent->cells[i]) continue;
      ++r.changedCells;
      std::string glyph;
      utf8::Append(glyph, now.cells[i].glyph);
      r.glyphBytes += glyph.size();
    }
    sent = now;
  };
  auto always = [&] {
    const terminal::Screen now = terminal::ScreenOf(pc);
    plan.Sending(now, pc.ClockMs());
    frame(now);
  };
  host.onDelay = [&](unsigned ms) {
    const terminal::Screen now = terminal::ScreenOf(pc);
    if (plan.AtWait(now, pc.ClockMs(), ms)) frame(now);
  };
  host.onKeyWanted = always;
  always();
  dos::RunProgram(pc, host, loader::LoaderMain);
  always();
  r.waitsMs = host.TotalDelayMs();
  return r;
}
}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string loader = argc > 1 ? argv[1] : (self.parent_path() / "loader").string();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string drawing = argc > 3 ? argv[3] : "text";
  std::string term;
  int cellWidth = 10, cellHeight = 20;
  for (int i = 4; i < argc; ++i) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(argv[i], "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0) {
      cellWidth = w;
      cellHeight = h;
    } else {
      term = argv[i];
    }
  }
  ::setenv("KAVREN_GRAPHICS", drawing.c_str(), 1);
  if (access(loader.c_str(), X_OK) != 0) {
    std::printf("skipped: %s is not built\n", loader.c_str());
    return 0;
  }
  const Replayed needs = Replay();
  const double waitsMs = static_cast<double>(needs.waitsMs);
  std::printf("loader on an 80x25 pseudo-terminal%s%s, drawn as %s, cells of %dx%d pixels; waits %.0f ms\n",
              term.empty() ? "" : ", TERM=", term.c_str(), drawing.c_str(), cellWidth, cellHeight, waitsMs);
  std::printf("frames %zu, changed cells %zu, at least %zu bytes of glyphs\n", needs.frames, needs.changedCells,
              needs.glyphBytes);
  std::printf("%4s %10s %9s %9s %9s %10s %8s\n", "run", "wall ms", "vs waits", "CPU ms", "CPU/wall", "bytes",
              "B/cell");
  for (int run = 1; run <= runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    pty::Session::Options options;
    options.cellWidth = cellWidth;
    options.cellHeight = cellHeight;
    if (!term.empty()) {
      options.term = term;
      options.colorterm = "";
    }
    pty::Session s({loader}, options);
    const int status = s.WaitExit(60000);
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status == -1 || !WIFEXITED(status)) {
      std::printf("run %d: the loader did not end normally (status %d)\n", run, status);
      return 1;
    }
    const double cpuMs = Ms(s.Usage().ru_utime) + Ms(s.Usage().ru_stime);
    std::printf("%4d %10.1f %+8.2f%% %9.1f %8.2f%% %10zu %8.2f\n", run, wallMs, (wallMs - waitsMs) / waitsMs * 100.0,
                cpuMs, cpuMs / wallMs * 100.0, s.BytesReceived(),
                static_cast<double>(s.BytesReceived()) / static_cast<double>(needs.changedCells));
  }
  return 0;
}
