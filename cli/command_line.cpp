/*
 * Answers the arguments a program shares with others, before its own work. Answer reads them in
 * order and gives the status of the first that settles the matter, or -1 when none does. Help and
 * version text pass through Flushed, so a failed write changes the status; refusals go to standard
 * error.
 */
#include "cli/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace cli {

namespace {

std::string Called(const char* argv0, const char* fallback) {
  if (!argv0 || !*argv0) return fallback;
  const char* slash = std::strrchr(argv0, '/');
  // "bin/loader" gives "loader"; a path ending in a slash is kept whole, since nothing follows it.
  return slash && slash[1] ? slash + 1 : argv0;
}

// Standard output is flushed before the status is given: a full disk or a
// closed pipe is an error, told on standard error.
int Flushed(const std::string& name) {
  // ferror catches an earlier write that failed, which a later successful fflush would not report.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", name.c_str(), std::strerror(errno));
  return 1;
}

int Help(const std::string& name, const Program& program) {
  const char* line = program.usage;
  bool first = true;
  while (*line) {
    const char* end = std::strchr(line, '\n');
    const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
    // A continuation line's own two spaces stand for those around the name, so for "loader" both
    // kinds of text start at column 14.
    if (std::strncmp(line, "  ", 2) == 0)
      std::printf("      %*s%.*s\n", static_cast<int>(name.size()), "", static_cast<int>(length), line);
    else
      std::printf("%s %s %.*s\n", first ? "usage:" : "      ", name.c_str(), static_cast<int>(length), line);
    first = false;
    line += length + (end ? 1 : 0);
  }
  std::printf("\n%s", program.text);
  return Flushed(name);
}

}  // namespace

const char* Version() { return KAVREN_VERSION; }

std::string CalledName(int argc, char** argv, const Program& program) {
  return Called(argc > 0 ? argv[0] : nullptr, program.name);
}

int Refuse(const char* argv0, const std::string& message) {
  const std::string name = Called(argv0, "kavren");
  std::fprintf(stderr, "%s: %s (%s --help lists what it takes)\n", name.c_str(), message.c_str(), name.c_str());
  return kUsageStatus;
}

int Answer(int argc, char** argv, const Program& program) {
  const std::string name = Called(argc > 0 ? argv[0] : nullptr, program.name);
  bool dashes = false;  // after "--" nothing is an option
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!dashes && a == "--") {
      dashes = true;
      continue;
    }
    if (!dashes && (a == "--help" || a == "-h")) return Help(name, program);
    if (!dashes && a == "--version") {
      std::printf("%s (kavren) %s\n", name.c_str(), Version());
      return Flushed(name);
    }
    // The loop goes on, so a later --help is still found; other options are left to the program.
    if (program.takesArguments) continue;
    // A lone "-" counts as an argument, as does "--help" after "--".
    if (!dashes && a.size() > 1 && a[0] == '-') return Refuse(argv[0], "unknown option '" + a + "'");
    return Refuse(argv[0], "takes no arguments, and was given '" + a + "'");
  }
  return -1;
}

}  // namespace cli
