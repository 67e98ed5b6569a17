#pragma once
// printf-style formatting into a string that may hold zero bytes ("%c" with 0).
#include <cstdarg>
#include <string>

namespace dos {

std::string FormatV(const char* format, va_list args);

}  // namespace dos
