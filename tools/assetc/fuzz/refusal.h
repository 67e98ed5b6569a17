#pragma once
// What the source readers' fuzz targets take as a refusal: a message that
// begins with a file's name and goes on to say what is wrong with it
// ("file:line: ..." or "file: cannot be read: ...").
#include <string>

#include "tools/assetc/assets.h"

namespace fuzzcheck {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline bool IsRefusal(const assetc::Error& e) {
  const std::string message = e.what();
  const std::size_t colon = message.find(':');
  return colon != std::string::npos && colon > 0 && message.find(": ", colon) != std::string::npos &&
         message.size() > message.find(": ", colon) + 2;
}

}  // namespace fuzzcheck
