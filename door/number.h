#pragma once
// Numbers as drop files and the door's options write them: plain decimal
// digits, nothing else.
#include <optional>
#include <string>

namespace door {

// A whole decimal number within [low, high]; nothing for a sign, a blank, a
// digit too many for a long, or any other byte.
std::optional<long> WholeNumber(const std::string& s, long low, long high);

}  // namespace door
