// Not a test: the loader's whole run on the web host under node, compiled
// with emscripten (bash web/build.sh), every wait given back to node's event
// loop through Asyncify as on the page. It prints how long each run took on
// the page's clock against the program's own clock, which the tests hold it
// to from below only.
//   node build/wasm/bin/web_bench.js [runs]      default 3
#include <cstdio>
#include <cstdlib>

#include "display/runtime.h"
#include "loader/loader.h"
#include "machine/machine.h"
#include "web/page_bridge.h"
#include "web/web_host.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  std::printf("loader on the web host under node\n%4s %10s %12s %9s\n", "run", "wall ms", "program ms", "late ms");
  for (int run = 1; run <= runs; ++run) {
    machine::Machine pc;
    web::WebHost host(pc);
    const double start = web::PageNowMs();
    const int status = dos::RunProgram(pc, host, loader::LoaderMain);
    const double wall = web::PageNowMs() - start;
    const double program = static_cast<double>(pc.ClockMs());
    std::printf("%4d %10.1f %12.0f %9.1f%s\n", run, wall, program, wall - program,
                status == 0 ? "" : "  (the program failed)");
  }
  return 0;
}
