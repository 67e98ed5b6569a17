#include "terminal/door_main.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "cli/command_line.h"
#include "door/caller_folder.h"
#include "door/telnet.h"
#include "terminal/capabilities.h"
#include "terminal/cterm_wrap.h"
#include "terminal/main.h"
#include "terminal/telnet_link.h"
#include "terminal/tty.h"

namespace terminal {
namespace {

constexpr long long kNsPerMinute = 60'000'000'000LL;

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// What the board's caller is sent, in their terminal's own terms: the
// bulletin-board kind (16 colours, code page 437 a byte a glyph, the
// immediate wrap held off), the locale and TERM of the door's process
// being the board's, not the caller's.
Capabilities CallerCapabilities(bool utf8) {
  Description d = DescribeEnvironment();
  d.term = "ansi-bbs";
  d.colorterm.clear();
  d.codeset = "IBM437";
  Capabilities c = Detect(d);
  if (utf8) {
    c.charset = Charset::kUtf8;
    c.codeset = "UTF-8";
  }
  c.door = true;
  HoldWrap(c);
  return c;
}

// The caller's connection; -1 with `error` set when there is none to use.
int CallerConnection(const door::Settings& s, TelnetLink& link, std::string& error) {
  if (s.caller.connection == door::Connection::kSocket) {
    if (IsSocket(s.caller.socket)) {
      UseLink(&link);
      return s.caller.socket;
    }
    // A board that runs the door in a pty writes its socket's number all the
    // same; the pty is the connection then.
    if (!::isatty(STDIN_FILENO)) {
      error = "the caller's socket " + std::to_string(s.caller.socket) + " is not open here, and there is no terminal";
      return -1;
    }
  }
  // A board may start the door on its pty with no controlling terminal:
  // the pty is then opened anew by its name rather than shared with the
  // board through a dup, whose file status flags would be the board's too.
  int fd = OpenTerminal();
  if (fd < 0 && ::isatty(STDIN_FILENO)) fd = OpenTerminalOf(STDIN_FILENO);
  if (fd < 0 && ::isatty(STDIN_FILENO)) fd = ::dup(STDIN_FILENO);
  if (fd < 0 || !::isatty(fd)) {
    error = "needs the caller's terminal (standard input) or socket, and has neither";
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int DoorMain(const char* name, void (*entry)(), const door::Settings& s) {
  static TelnetLink link;  // for the whole process: the signal handlers write through what it encoded
  std::string error;
  const int fd = CallerConnection(s, link, error);
  if (fd < 0) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
  auto tell = [fd](const std::string& line) { WriteTerminal(fd, line + "\r\n"); };
  if (!s.caller.ansi) {
    // A caller without ANSI sees no full-screen program; the board takes
    // them back at once.
    tell("This door needs an ANSI terminal; your settings on the board say ASCII.");
    std::fprintf(stderr, "%s: the caller's terminal is ASCII (the drop file says), and the door needs ANSI\n", name);
    return 2;
  }
  door::CallerFolder folder;
  if (!folder.Enter(s.dataDir, s.caller.userNumber, s.caller.node, std::time(nullptr), error)) {
    tell("This door cannot keep your files today; the sysop is told.");
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return door::kDataFolderStatus;
  }
  if (HasLink()) {
    const std::string ask = door::kAskWindowSize;
    ::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);  // a command, not data: not escaped
  }
  AssumeSizeWhenUntold({80, 25});
  const RunLimits limits{s.timeLimited ? s.caller.secondsLeft * 1'000'000'000LL : -1,
                         s.idleMinutes > 0 ? s.idleMinutes * kNsPerMinute : -1};
  const int status = Run(name, entry, fd, DescribeEnvironment(), CallerCapabilities(s.utf8), &limits);
  folder.RemoveIfEmpty();
  return status;
}

}  // namespace terminal

namespace terminal {

int Start(int argc, char** argv, const cli::Program& program, void (*entry)()) {
  door::Arguments args = door::TakeDoorArguments(argc, argv);
  const std::string name = cli::CalledName(argc, argv, program);
  if (!args.error.empty()) {
    if (args.status == cli::kUsageStatus) return cli::Refuse(argc > 0 ? argv[0] : nullptr, args.error);
    std::fprintf(stderr, "%s: %s\n", name.c_str(), args.error.c_str());
    return args.status;
  }
  // --help and --version still come first, a door's options or not.
  if (const int answered = cli::Answer(static_cast<int>(args.rest.size()), args.rest.data(), program); answered >= 0)
    return answered;
  if (args.door) return DoorMain(name.c_str(), entry, *args.door);
  return Main(name.c_str(), entry);
}

}  // namespace terminal
