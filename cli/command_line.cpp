#include "cli/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace cli {

namespace {

std::string Called(const char* argv0, const char* fallback) {
  if (!argv0 || !*argv0) return fallback;
  const char* slash = std::strrchr(argv0, '/');
  return slash && slash[1] ? slash + 1 : argv0;
}

int Help(const std::string& name, const Program& program) {
  const char* line = program.usage;
  bool first = true;
  while (*line) {
    const char* end = std::strchr(line, '\n');
    const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
    if (std::strncmp(line, "  ", 2) == 0)
      std::printf("      %*s%.*s\n", static_cast<int>(name.size()), "", static_cast<int>(length), line);
    else
      std::printf("%s %s %.*s\n", first ? "usage:" : "      ", name.c_str(), static_cast<int>(length), line);
    first = false;
    line += length + (end ? 1 : 0);
  }
  std::printf("\n%s", program.text);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

const char* Version() { return KAVREN_VERSION; }

int Refuse(const char* argv0, const std::string& message) {
  const std::string name = Called(argv0, "kavren");
  std::fprintf(stderr, "%s: %s (%s --help lists what it takes)\n", name.c_str(), message.c_str(), name.c_str());
  return kUsageStatus;
}

int Answer(int argc, char** argv, const Program& program) {
  const std::string name = Called(argc > 0 ? argv[0] : nullptr, program.name);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (a == "--help" || a == "-h") return Help(name, program);
    if (a == "--version") {
      std::printf("%s (kavren) %s\n", name.c_str(), Version());
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (program.takesArguments) continue;
    if (a.size() > 1 && a[0] == '-') return Refuse(argv[0], "unknown option '" + a + "'");
    return Refuse(argv[0], "takes no arguments, and was given '" + a + "'");
  }
  if (!program.takesArguments) {
    // Whatever follows "--" is still an argument it does not take.
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc)
        return Refuse(argv[0], std::string("takes no arguments, and was given '") + argv[i + 1] + "'");
  }
  return -1;
}

}  // namespace cli
