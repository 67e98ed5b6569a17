#include "tools/share/terminal_bytes.h"

#include "terminal/frame_encoder.h"

namespace share {

struct TerminalBytes::Impl {
  terminal::FrameEncoder encoder{terminal::TerminalOutput{}};
  bool first = true;
};

TerminalBytes::TerminalBytes() : impl_(std::make_unique<Impl>()) {}
TerminalBytes::~TerminalBytes() = default;

std::string TerminalBytes::Next(const machine::Machine& pc) {
  std::string bytes;
  if (impl_->first) {
    // A player's terminal starts in its own colours: the picture covers them.
    bytes = "\x1b[0m\x1b[2J";
    impl_->encoder.Invalidate();
    impl_->first = false;
  }
  return bytes + impl_->encoder.Encode(terminal::Snapshot(pc));
}

}  // namespace share
