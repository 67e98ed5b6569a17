#pragma once
// An X server of a test's own: Xvfb on the first free display number, which
// it picks itself and tells on a pipe once it accepts connections, so tests
// running side by side never race for a number.
#include <sys/types.h>

#include <string>

namespace testsupport {

struct Xvfb {
  pid_t pid = -1;       // leads a session and process group of its own
  std::string display;  // ":N"
};

// `screen` as Xvfb takes it, "1024x768x24". Throws when the server has not
// told its display within `timeoutMs`; it is killed then.
Xvfb StartXvfb(const std::string& screen, int timeoutMs = 30000);

}  // namespace testsupport
