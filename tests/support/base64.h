#pragma once
// Base64 read back (the alphabet A-Z a-z 0-9 + /, '=' padding at the end),
// as the tests decode what a terminal receives in the kitty graphics protocol.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// False at the first character outside the alphabet; `out` then holds the
// bytes before it.
inline bool Unbase64(const std::string& s, std::vector<std::uint8_t>& out) {
  out.clear();
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else return c == '=';
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return true;
}

}  // namespace testsupport
