// What it costs that each confirmed answer is on the disk itself before the
// next field is drawn: the eighteen answers of the artist's form written as
// the form writes them, each handed to the system (fflush: write(2) only,
// as before) or committed (write(2), then fdatasync(2)), in a fresh file of
// a fresh folder under TMPDIR (or /tmp); the disk is the one that holds it.
//   build/bin/answer_commit_bench [forms]
#include <sys/statfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appgen/form_table.h"
#include "display/runtime.h"
#include "display/textfile.h"
#include "headless/headless_host.h"
#include "tests/support/temp_dir.h"

namespace {

// Per answer, in milliseconds: every answer of `forms` forms.
std::vector<double> Answers(int forms, bool commit) {
  std::vector<double> ms;
  for (int form = 0; form < forms; ++form) {
    testsupport::TempDir dir;
    machine::Machine pc;
    headless::HeadlessHost host(pc);
    host.workingDirectory = dir.path.string();
    dos::RunProgram(pc, host, [&] {
      dos::File* file = dos::fopen("kvrn_an.APP", "wt");
      if (!file) return;
      for (const appgen::FormField& field : appgen::formFields) {
        const auto start = std::chrono::steady_clock::now();
        dos::fprintf(file, field.artistText, "an answer of the usual length");
        if ((commit ? dos::commit(file) : dos::fflush(file)) != 0) break;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      dos::fclose(file);
    });
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int forms = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  {
    testsupport::TempDir where;
    struct statfs fs {};
    ::statfs(where.path.c_str(), &fs);
    std::printf("folder %s (file system magic 0x%lx), %d forms of 18 answers\n", where.path.parent_path().c_str(),
                static_cast<unsigned long>(fs.f_type), forms);
  }
  std::printf("%-28s %10s %10s %10s\n", "each answer", "median ms", "p90 ms", "worst ms");
  for (const bool commit : {false, true}) {
    const std::vector<double> ms = Answers(forms, commit);
    if (ms.empty()) return 1;
    std::printf("%-28s %10.3f %10.3f %10.3f\n", commit ? "written and fdatasync'd" : "written only (before)",
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
  }
  return 0;
}
