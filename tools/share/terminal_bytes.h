#pragma once
// The bytes the terminal version sends a 24-bit colour, UTF-8 terminal of
// 80x25 to bring it from one screen of the machine to the next. Everything
// this tool takes from the terminal host passes here.
#include <memory>
#include <string>

#include "machine/machine.h"

namespace share {

class TerminalBytes {
 public:
  TerminalBytes();
  ~TerminalBytes();
  // The bytes for the machine's screen now; the first call draws every cell.
  // Empty when the terminal's picture would not change.
  std::string Next(const machine::Machine& pc);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace share
