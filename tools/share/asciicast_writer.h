#pragma once
// A recording as an asciicast (version 2): a header of 80x25 whose theme is
// the card's 16 colours in the ANSI order, then the terminal version's bytes
// as "o" events, each at the start of the refresh that showed it, and an
// empty one at the end so that a player lasts the whole run.
#include <cstdint>
#include <memory>
#include <string>

#include "tools/share/output_file.h"
#include "tools/share/recording.h"
#include "tools/share/terminal_bytes.h"

namespace share {

class AsciicastWriter : public FrameSink {
 public:
  // The file is made under a scratch name at once.
  explicit AsciicastWriter(const std::string& path) : out_(std::make_unique<OutputFile>(path)) {}

  void Frame(std::int64_t n, const monitor::Picture& picture, const machine::Machine& pc) override;
  void End(std::int64_t endRefresh) override;

 private:
  void Event(std::int64_t n, const std::string& bytes);

  std::unique_ptr<OutputFile> out_;
  TerminalBytes terminal_;
  std::string events_;
};

// `bytes` (UTF-8) as a JSON string, quotes included.
std::string JsonString(const std::string& bytes);

}  // namespace share
