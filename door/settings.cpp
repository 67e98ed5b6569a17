/*
 * Splits the command line into the door's own options and the rest, and builds the door's settings
 * from them. TakeDoorArguments first gathers every option, then reads and parses the drop file if
 * one is named, and last lays the numbers from the command line over what the file gave, so the
 * order in which options are typed does not matter. A wrong option and an unusable drop file end
 * with different statuses. With no door option at all, the result carries only the remaining
 * arguments.
 */
#include "door/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "door/number.h"

namespace door {
namespace {

constexpr std::size_t kLongestDropFile = 64 * 1024;  // a drop file is a few hundred bytes

// The whole file, or the reason it cannot be read.
bool ReadWhole(const std::string& path, std::string& text, std::string& why) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
  // keeps a terminal from becoming the controlling one; the fstat below then refuses both.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a plain file";
    ::close(fd);
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The reason is taken before close, which may change errno.
      why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after each read, so a file that grows or never ends cannot fill memory: `text`
    // passes the limit by one buffer at most. Exactly 65536 bytes are still accepted.
    if (text.size() > kLongestDropFile) {
      why = "longer than any drop file (64 KiB)";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace

Arguments TakeDoorArguments(int argc, char** argv) {
  Arguments a;
  if (argc > 0) a.rest.push_back(argv[0]);
  Settings s;
  bool any = false;
  // Kept apart from `s` until the drop file has been read, since storing that file's caller
  // replaces the whole struct. Being optional, they also tell "not given" from 0.
  std::optional<long> user, node, minutes, socket;
  auto refuse = [&a](const std::string& message) {
    a.error = message;
    a.status = 64;
    a.door.reset();
    return a;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      // The loop starts at "--" itself, so the marker is passed on with all that follows it.
      for (; i < argc; ++i) a.rest.push_back(argv[i]);
      break;
    }
    // Whatever starts with "--door" is claimed here, so a misspelt door option is refused below
    // instead of passed on.
    if (arg.rfind("--door", 0) != 0) {
      a.rest.push_back(argv[i]);
      continue;
    }
    std::string name = arg, value;
    bool hasValue = false;
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (name == "--door-utf8") {
      if (hasValue) return refuse("option '--door-utf8' takes no value");
      s.utf8 = true;
      any = true;
      continue;
    }
    static const char* const kValued[] = {"--door", "--door-user", "--door-node", "--door-minutes",
                                          "--door-socket", "--door-data", "--door-idle"};
    bool known = false;
    for (const char* k : kValued) known = known || name == k;
    if (!known) return refuse("unknown option '" + name + "'");
    if (!hasValue) {
      if (i + 1 >= argc) return refuse("option '" + name + "' needs a value");
      // The next argument is taken as it stands, even one that begins with "--". When an option is
      // repeated, the last value holds.
      value = argv[++i];
    }
    any = true;
    auto number = [&](long low, long high) -> std::optional<long> {
      const std::optional<long> v = WholeNumber(value, low, high);
      return v;
    };
    if (name == "--door") s.dropPath = value;
    else if (name == "--door-data") s.dataDir = value;
    else {
      // The upper bounds make the later casts to int fit. User and node start at 1 because 0
      // stands for "not told" in DropFile.
      const long high = name == "--door-user" ? LONG_MAX / 16 : name == "--door-node" ? 65535 : INT_MAX / 2;
      const long low = (name == "--door-user" || name == "--door-node") ? 1 : 0;
      const std::optional<long> v = number(low, high);
      if (!v) return refuse("option '" + name + "' takes a whole number from " + std::to_string(low) + ", not '" +
                            value + "'");
      if (name == "--door-user") user = v;
      else if (name == "--door-node") node = v;
      else if (name == "--door-minutes") minutes = v;
      else if (name == "--door-socket") socket = v;
      else s.idleMinutes = static_cast<int>(*v);
    }
  }
  if (!any) return a;
  if (s.dataDir.empty()) return refuse("door mode needs the data folder the applications go under (--door-data DIR)");

  if (!s.dropPath.empty()) {
    const std::optional<DropKind> kind = KindOfName(s.dropPath);
    if (!kind) return refuse("'" + s.dropPath + "' is named as none of DOOR32.SYS, DOOR.SYS, CHAIN.TXT, DORINFOn.DEF");
    std::string text, why;
    if (!ReadWhole(s.dropPath, text, why)) {
      a.error = s.dropPath + ": cannot be read: " + why;
      a.status = kDropFileStatus;
      return a;
    }
    const DropResult r = ParseDropFile(*kind, text, NodeOfName(s.dropPath));
    if (!r.file) {
      a.error = s.dropPath + (r.error.line ? ":" + std::to_string(r.error.line) + ": line " +
                                                 std::to_string(r.error.line) + " "
                                           : ": ") +
                r.error.reason;
      a.status = kDropFileStatus;
      return a;
    }
    s.caller = *r.file;
  } else {
    // Without a drop file nothing describes the terminal, so ANSI is assumed, and the time is
    // limited only if --door-minutes was given.
    s.caller.ansi = true;
    s.caller.connection = socket ? Connection::kSocket : Connection::kStdio;
    s.timeLimited = minutes.has_value();
  }
  // The command line names what the file lacks or mends it.
  if (user) s.caller.userNumber = *user;
  if (node) s.caller.node = static_cast<int>(*node);
  if (minutes) s.caller.secondsLeft = 60 * *minutes;
  // A socket named on the command line wins over the connection the drop file gave, a local one
  // included.
  if (socket) {
    s.caller.connection = Connection::kSocket;
    s.caller.socket = static_cast<int>(*socket);
  }
  // Tested after the overlay, so --door-user can supply what DORINFO lacks; the other three
  // formats always give at least 1.
  if (s.caller.userNumber <= 0)
    return refuse(s.dropPath.empty() ? "door mode needs the caller's user number (--door-user N)"
                                     : "'" + s.dropPath + "' gives no user number: --door-user N names it");
  a.door = s;
  return a;
}

}  // namespace door
