#pragma once
// The formats a run can be written as, by name.
#include <memory>
#include <string>

#include "tools/share/recording.h"

namespace share {

struct FormatOptions {
  bool loop = false;  // an animated PNG plays for ever
};

// A sink that writes its file at the recording's end.
using Format = FrameSink;

bool KnownFormat(const std::string& name);
// The sink for `format` (KnownFormat) writing `path`; throws
// std::runtime_error when the format does not take that program.
std::unique_ptr<Format> MakeFormat(const std::string& format, const std::string& program, const std::string& path,
                                   const FormatOptions& options);

}  // namespace share
