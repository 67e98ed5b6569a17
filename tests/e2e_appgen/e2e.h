#pragma once
// Helpers for driving the real appgen on a pseudo-terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/pty/pty_harness.h"
#include "tests/support/temp_dir.h"

namespace e2e {

constexpr int kTimeoutMs = 20000;

// Keys as a terminal sends them.
inline const std::string kUp = "\x1b[A", kDown = "\x1b[B", kLeft = "\x1b[D", kRight = "\x1b[C",
                         kF1 = "\x1bOP", kEscape = "\x1b", kBackspace = "\x7f", kEnter = "\r";

using testsupport::TempDir;

inline pty::Session::Options In(const TempDir& dir) {
  pty::Session::Options o;
  o.workingDirectory = dir.path.string();
  return o;
}

// The menu's items: column 22 (index 21) of rows 21 to 24 (indices 20 to 23).
inline const char* const kItems[4] = {"jump in as an  ansi guy", "  check in  as distrO",
                                      "    infO On  kavren", "    exit Out a here"};

inline bool MenuShown(const pty::VirtualTerminal& t) {
  for (int i = 0; i < 4; ++i)
    if (t.Text(20 + i).find(kItems[i]) == std::string::npos) return false;
  return true;
}

// The item drawn brighter than the other three, 0 while that is not so.
inline int Highlighted(const pty::VirtualTerminal& t) {
  auto level = [&](int item) {
    const pty::Cell c = t.At(27, 19 + item);  // column 28: a letter in every item
    return c.fg.r + c.fg.g + c.fg.b;
  };
  int best = 0;
  for (int item = 1; item <= 4; ++item) {
    int brighter = 0;
    for (int other = 1; other <= 4; ++other) brighter += other != item && level(item) > level(other);
    if (brighter == 3) best = item;
  }
  return best;
}

inline bool MenuWith(int item, const pty::VirtualTerminal& t) { return MenuShown(t) && Highlighted(t) == item; }

}  // namespace e2e
