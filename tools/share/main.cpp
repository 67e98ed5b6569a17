// share: a program's run on its own clock, written as an animated PNG, an
// asciicast, a video or an ANSImation (cli::kShare has the usage).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/command_line.h"
#include "tools/share/formats.h"
#include "tools/share/key_script.h"
#include "tools/share/output_file.h"
#include "tools/share/recording.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The message begins with the path, which main relies on when it reports a key script's errors.
  if (!in) throw std::runtime_error(path + ": cannot read (" + std::strerror(errno) + ")");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error(path + ": cannot read");
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  // A negative answer means there is a run to make; anything else is the exit status.
  if (const int answered = cli::Answer(argc, argv, cli::kShare); answered >= 0) return answered;
  std::string format, program, keysPath, out;
  share::RecordOptions options;
  share::FormatOptions formatOptions;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool valued = a == "--keys" || a == "--hold" || a == "--until" || a == "--out" || a == "-o";
    // Checked once for every option with a value, so that the ++i in the branches below can't run
    // past the arguments.
    if (valued && i + 1 >= argc) return cli::Refuse(argv[0], a + " needs a value");
    if (a == "--keys") {
      keysPath = argv[++i];
    } else if (a == "--hold") {
      char* end = nullptr;
      const unsigned long ms = std::strtoul(argv[++i], &end, 10);
      // An empty value and trailing characters are both refused. strtoul returns its largest value
      // for a number too big to hold, which the limit of an hour then catches.
      if (*argv[i] == '\0' || *end != '\0' || ms > 3'600'000) return cli::Refuse(argv[0], "--hold takes milliseconds");
      options.holdMs = static_cast<unsigned>(ms);
    } else if (a == "--until") {
      char* end = nullptr;
      const unsigned long ms = std::strtoul(argv[++i], &end, 10);
      // Unlike --hold, a zero is refused here.
      if (*argv[i] == '\0' || *end != '\0' || ms == 0 || ms > 3'600'000)
        return cli::Refuse(argv[0], "--until takes milliseconds");
      options.untilMs = static_cast<std::int64_t>(ms);
    } else if (a == "--out" || a == "-o") {
      out = argv[++i];
    } else if (a == "--loop") {
      formatOptions.loop = true;
    } else if (a.starts_with("-")) {
      return cli::Refuse(argv[0], "unknown option '" + a + "'");
    } else if (format.empty()) {
      // The first bare word is the format and the second the program, wherever the options stand
      // between them.
      format = a;
    } else if (program.empty()) {
      program = a;
    } else {
      return cli::Refuse(argv[0], "one format and one program, not '" + a + "'");
    }
  }
  if (format.empty() || program.empty() || out.empty())
    return cli::Refuse(argv[0], "a format, a program and --out FILE are needed");
  if (!share::KnownFormat(format)) return cli::Refuse(argv[0], "unknown format '" + format + "'");
  if (!share::KnownProgram(program)) return cli::Refuse(argv[0], "unknown program '" + program + "'");
  const std::string name = cli::CalledName(argc, argv, cli::kShare);
  // This has to come before MakeFormat, whose writers create their scratch files on construction;
  // a signal arriving earlier has nothing to remove.
  share::RemoveScratchOnEndingSignals();
  try {
    if (!keysPath.empty()) {
      try {
        options.keys = share::ParseKeyScript(ReadWhole(keysPath));
      } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // ReadWhole's errors already begin with the path, while the parser's begin with the line,
        // so the path is put in front only where it is lacking.
        throw std::runtime_error(what.starts_with(keysPath) ? what : keysPath + ": " + what);
      }
    }
    // The sink is made after the keys are read, so a bad script leaves no scratch file behind. If
    // Record throws, unwinding destroys the sink, and an OutputFile that was never committed
    // deletes its scratch file.
    const std::unique_ptr<share::Format> sink = share::MakeFormat(format, program, out, formatOptions);
    const share::RecordResult result = share::Record(program, options, *sink);
    // There are 70 refreshes to a second, so 700 of them are reported as 10.000 s.
    std::printf("%s (%lld refreshes, %.3f s)\n", out.c_str(), static_cast<long long>(result.endRefresh),
                static_cast<double>(result.endRefresh) / 70.0);
    // Unused keys are only a remark on stderr: the file is already written and the exit status
    // stays 0.
    if (result.keysUnused)
      std::fprintf(stderr, "%s: %s: %llu scripted keys were never asked for\n", name.c_str(), keysPath.c_str(),
                   static_cast<unsigned long long>(result.keysUnused));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    return 1;
  }
  return 0;
}
