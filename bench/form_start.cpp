// How long a form takes to have its application file, whatever the folder
// held before: nothing, the longest application a form writes (which is
// copied to the backup), or files no application can be (far longer, or
// sparse and claiming 2 GB or 1 TB), which are neither read nor copied.
// The time is that of the opening, the backup and the emptying, the only part
// of a form's start that depends on the previous file; the fades around it
// are fixed (5 ms a step).
//   build/bin/form_start_bench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appgen/application_file.h"
#include "appgen/form_table.h"
#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "tests/support/temp_dir.h"

namespace {

struct Previous {
  const char* name;
  std::uintmax_t size;
  bool sparse;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const Previous kinds[] = {{"no previous file", 0, false},
                            {"longest application (1058 bytes)", 1058, false},
                            {"70 KB file", 70000, false},
                            {"2 GB sparse file", std::uintmax_t{2} << 30, true},
                            {"1 TB sparse file", std::uintmax_t{1} << 40, true}};
  std::printf("%-34s %10s %10s  %s\n", "previous kvrn_an.APP", "median ms", "worst ms", "result");
  for (const Previous& kind : kinds) {
    std::vector<double> ms;
    std::string result;
    for (int run = 0; run < runs; ++run) {
      testsupport::TempDir dir;
      const std::filesystem::path app = dir.path / "kvrn_an.APP";
      if (kind.size > 0) {
        if (kind.sparse) {
          std::ofstream(app, std::ios::binary) << "x";
          std::filesystem::resize_file(app, kind.size);
        } else {
          std::ofstream(app, std::ios::binary) << std::string(kind.size, 'L');
        }
      }
      machine::Machine pc;
      headless::HeadlessHost host(pc);
      host.workingDirectory = dir.path.string();
      dos::RunProgram(pc, host, [&] {
        appgen::StartFault fault;
        const auto start = std::chrono::steady_clock::now();
        dos::File* file = appgen::StartApplicationFile(
            "kvrn_an.APP", "kvrn_an.BAK",
            appgen::StoredBytes("\t\xFA\xF9\xC4 KAVREN ARTiST APPLiCATiON \xC4\xF9\xFA \n\n") +
                appgen::MostAnswerBytes(),
            fault);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        result = file ? "form starts" : "refused: " + fault.reason;
        if (file) dos::fclose(file);
      });
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %10.3f %10.3f  %s\n", kind.name, ms[ms.size() / 2], ms.back(), result.c_str());
  }
  return 0;
}
