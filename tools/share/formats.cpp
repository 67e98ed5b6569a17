/*
 * Maps a format's name to the writer that produces it. KnownFormat and MakeFormat each list the
 * names, so a new format has to be added to both.
 */
#include "tools/share/formats.h"

#include <stdexcept>

#include "tools/share/ansimation.h"
#include "tools/share/apng_writer.h"
#include "tools/share/asciicast_writer.h"
#include "tools/share/video_writer.h"

namespace share {

bool KnownFormat(const std::string& name) { return name == "apng" || name == "asciicast" || name == "webm" || name == "mp4" || name == "ans"; }

std::unique_ptr<Format> MakeFormat(const std::string& format, const std::string& program, const std::string& path,
                                   const FormatOptions& options) {
  if (format == "asciicast") return std::make_unique<AsciicastWriter>(path);
  if (format == "webm") return std::make_unique<VideoWriter>(path, VideoKind::kWebm);
  if (format == "mp4") return std::make_unique<VideoWriter>(path, VideoKind::kMp4);
  if (format == "ans") return std::make_unique<AnsimationWriter>(path, program == "loader" ? "THE BRASS LANTERN loader" : program);
  // Only this writer takes anything from options; the others ignore a request to loop.
  if (format == "apng") return std::make_unique<ApngWriter>(path, options.loop);
  // Reached only by a name that KnownFormat turns down.
  throw std::runtime_error("unknown format '" + format + "'");
}

}  // namespace share
