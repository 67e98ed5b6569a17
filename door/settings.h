#pragma once
// Door mode, asked for by the sysop on the door's command line. With a drop
// file:
//   --door FILE           DOOR32.SYS, DOOR.SYS, CHAIN.TXT or DORINFOn.DEF
// or without one, the board's own numbers:
//   --door-user N         the caller's user number (also what DORINFO lacks)
//   --door-node N         the node
//   --door-minutes N      minutes left (none: no limit)
//   --door-socket FD      the caller's telnet socket (none: standard I/O)
// and for both:
//   --door-data DIR       the folder the callers' applications go under
//   --door-idle MINUTES   no key for so long ends the run (10; 0: never)
//   --door-utf8           UTF-8 to the caller instead of code page 437
// Each takes its value as the next argument or after '='.
#include <optional>
#include <string>
#include <vector>

#include "door/drop_file.h"

namespace door {

struct Settings {
  DropFile caller;
  std::string dropPath;  // empty without a drop file
  std::string dataDir;
  int idleMinutes = 10;  // 0: no idle limit
  bool timeLimited = true;  // the caller's time is told (by the drop file or --door-minutes)
  bool utf8 = false;
};

inline constexpr int kDropFileStatus = 65;     // EX_DATAERR: the drop file cannot be used
inline constexpr int kDataFolderStatus = 73;   // EX_CANTCREAT: the caller's folder cannot be made
inline constexpr int kTimeUpStatus = 3;        // the caller's minutes or the idle limit ran out

struct Arguments {
  std::vector<char*> rest;  // argv without the door options, argv[0] first
  std::optional<Settings> door;
  // A refusal: the message (without the program's name) and its status.
  std::string error;
  int status = 0;
};

// Takes the door options out of the command line and, when there were any,
// reads the drop file.
Arguments TakeDoorArguments(int argc, char** argv);

}  // namespace door
