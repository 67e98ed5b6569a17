#pragma once
// UTF-8 encoding of one code point, shared by the asset compiler, the terminal
// host and the terminal tests.
#include <string>

namespace utf8 {

void Append(std::string& out, char32_t u);

}  // namespace utf8
