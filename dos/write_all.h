#pragma once
// Writing a whole buffer to a file descriptor. write() may take part of it (a
// pipe, a terminal, a nearly full disk) or be cut short by a signal; both go
// on until every byte is out. Safe in a signal handler: write() and errno only.
#include <cstddef>

namespace dos {

// False when the descriptor refuses the rest (errno tells why).
bool WriteAll(int fd, const char* data, std::size_t size);
// How many of the bytes went before the descriptor refused the rest (errno
// tells why); all of them, or fewer with errno set.
std::size_t WritePrefix(int fd, const char* data, std::size_t size);

}  // namespace dos
