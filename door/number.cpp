/*
 * Reads a string of digits into a long, testing the range last; leading zeros pass, so "007" gives
 * 7.
 */
#include "door/number.h"

namespace door {

std::optional<long> WholeNumber(const std::string& s, long low, long high) {
  if (s.empty() || s.size() > 18) return std::nullopt;  // 18 digits always fit a long
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return std::nullopt;
  return v;
}

}  // namespace door
