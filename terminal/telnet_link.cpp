#include "terminal/telnet_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "terminal/signals.h"

namespace terminal {
namespace {
constexpr int kStalledMs = 30'000;  // a caller whose client takes no byte for so long is gone
}  // namespace

ssize_t TelnetLink::Read(int fd, char* buffer, std::size_t size) {
  char raw[256];
  const ssize_t n = ::read(fd, raw, size < sizeof raw ? size : sizeof raw);
  if (n <= 0) return n;
  std::string keys;
  decoder_.Feed(raw, static_cast<std::size_t>(n), keys);
  if (decoder_.TakeResized()) resized = 1;
  if (keys.empty()) {
    errno = EAGAIN;
    return -1;
  }
  std::memcpy(buffer, keys.data(), keys.size());  // never more than was read
  return static_cast<ssize_t>(keys.size());
}

bool TelnetLink::Write(int fd, const std::string& bytes) {
  const std::string wire = Outgoing(bytes);
  std::size_t done = 0;
  while (done < wire.size()) {
    // No SIGPIPE for a caller gone: the next read tells the hang-up.
    const ssize_t n = ::send(fd, wire.data() + done, wire.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The board may hand the socket over non-blocking: a full send buffer
      // is waited out, a caller who takes nothing for long is gone.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kStalledMs) > 0) continue;
    }
    return false;
  }
  return true;
}

Size TelnetLink::WindowSize() const {
  if (decoder_.Columns() > 0) return {decoder_.Columns(), decoder_.Rows()};
  return {80, 25};
}

}  // namespace terminal
