// The loader's moments. Its script is one straight run, so each moment is the
// n-th wait of its length: the fades wait 4 ms a step, the name reveal 49 ms,
// the fly-in 12 ms, the marquees and the morph 39 ms, the flashes 119, 199 and
// 399 ms.
#include "dos/runtime.h"
#include "loader/loader.h"
#include "tools/pictures/moments.h"

namespace pictures {

LoaderRun RunLoader() {
  const std::vector<WaitMoment> moments = {
      // The fade-in's last wait, one level below full, before the loader's
      // font comes in.
      {"loader_title_vga_font", 1, 1},
      // The first reveal step: the title in the loader's font.
      {"loader_title_loader_font", 49, 2},
      {"loader_name_reveal", 49, 16},
      {"loader_name_flash", 199, 3},     // the white one
      {"loader_fly_in", 12, 40},
      {"loader_warez_flash", 119, 2},    // the white one
      {"loader_marquee_sysop", 39, 30},
      {"loader_marquee_remote", 39, 80},
      {"loader_marquee_msgco", 39, 130},
      {"loader_online_flash", 199, 8},   // the white one
      {"loader_morph", 39, 167},
      {"loader_final_flash", 399, 1},    // the white one
  };
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  host.stdoutIsScreen = true;
  LoaderRun run;
  WaitCatcher catcher(moments, run.pictures);
  catcher.Attach(host, pc, &run.timeline);
  dos::RunProgram(pc, host, loader::LoaderMain);
  run.end = monitor::TakeSnapshot(pc);
  run.pictures.push_back({"loader_end", run.end});
  run.waits = host.delays;
  return run;
}

}  // namespace pictures
