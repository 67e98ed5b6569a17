/*
 * Formats into a fixed buffer and, for longer texts, a second time into a string of the exact
 * size.
 */
#include "dos/format.h"

#include <cstdio>

namespace dos {

std::string FormatV(const char* format, va_list args) {
  // Most texts fit a line's room: formatted once, there.
  char line[256];
  // The first pass uses up its argument list, and a long text needs args again.
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(line, sizeof line, format, copy);
  va_end(copy);
  if (size <= 0) return {};
  // The size leaves out the closing zero, so 255 characters fit and 256 do not.
  if (static_cast<std::size_t>(size) < sizeof line) return std::string(line, static_cast<std::size_t>(size));
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(size));
  return out;
}

}  // namespace dos
