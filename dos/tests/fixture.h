#pragma once
// A fresh machine and headless host for each test, and a way to run code as
// the program would: bound to that machine, with its static state reset.
#include <functional>
#include <string>

#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "machine/machine.h"

struct ProgramFixture {
  machine::Machine pc;
  headless::HeadlessHost host{pc};

  int Exec(const std::function<void()>& body) { return dos::RunProgram(pc, host, body); }

  std::string Row(int row, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(pc.CharAt(c, row));
    return s;
  }
};
