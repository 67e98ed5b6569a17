/*
 * Repeats write() from where the last call stopped until the buffer is out or refused; a size of 0
 * succeeds without a call.
 */
#include "dos/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace dos {

std::size_t WritePrefix(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done;
    // Going on here could loop for ever, since done would not grow.
    if (n == 0) {  // a descriptor that takes nothing and tells no reason
      errno = EIO;
      return done;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool WriteAll(int fd, const char* data, std::size_t size) { return WritePrefix(fd, data, size) == size; }

}  // namespace dos
