#pragma once
// The command line every binary answers before anything else runs, the
// terminal or a window untouched:
//   --help, -h   the usage, the environment it reads, where files go and the
//                exit statuses, on standard output; status 0
//   --version    "NAME (kavren) VERSION" on standard output; status 0
//   else         one line on standard error; status 64 (EX_USAGE)
// The DOS programs take no arguments at all, as on DOS; the tools take their
// own and answer only --help and --version here, refusing the rest themselves
// with Refuse.
//
//   int main(int argc, char** argv) {
//     if (const int status = cli::Answer(argc, argv, cli::kAppgen); status >= 0) return status;
//     ...
#include <string>

namespace cli {

struct Program {
  const char* name;  // the installed name, said when argv[0] gives none
  // One usage line a way to call it, each after "usage: NAME "; a line that
  // starts with two blanks goes on the line before.
  const char* usage;
  const char* text;  // the rest of --help
  bool takesArguments;
};

extern const Program kAppgen, kLoader, kAppgenWindow, kLoaderWindow, kAssetc, kPictures, kArtpack, kShare;

inline constexpr int kUsageStatus = 64;  // EX_USAGE of <sysexits.h>

// The exit status once the command line has been answered, or -1 when the
// program is to run.
int Answer(int argc, char** argv, const Program& program);

// "NAME: MESSAGE (NAME --help lists what it takes)" on standard error;
// returns kUsageStatus. NAME is argv[0]'s last component.
int Refuse(const char* argv0, const std::string& message);

const char* Version();

// The binary's name as it was started: argv[0]'s last component, or the
// program's installed name when argv[0] gives none.
std::string CalledName(int argc, char** argv, const Program& program);

}  // namespace cli
