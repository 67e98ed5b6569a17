#pragma once
// What the share tool's tests have in common: the tool run as a user runs
// it, with a deadline; PNG files read back; the scripted appgen session.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tools/share/tests/expected_run.h"

namespace sharetest {

struct Result {
  int status = -1;
  std::string out, err;
};
// `command` through the shell, killed after `seconds`.
Result RunShell(const std::string& command, int seconds = 300);
// The tool with these arguments.
Result Share(const std::string& arguments);

// An RGB picture of a PNG file; empty when it cannot be read.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
Image ReadPng(const std::string& path);

// The appgen session the tests record: into the artist form at 9 s, two
// letters of the alias typed at 11 s, stopped at 12.5 s; held 0.5 s.
extern const char kAppgenScript[];
std::vector<TimedKey> AppgenKeys();
constexpr std::int64_t kAppgenStopMs = 12500;
constexpr unsigned kHoldMs = 500;

// What a cell shows, for comparing a terminal's cells with the card's: a
// blank and a full block are each one colour, whichever half carries it.
struct Look {
  char32_t glyph;
  pty::Rgb fg, bg;
  bool operator==(const Look&) const = default;
};
Look LookOf(char32_t glyph, pty::Rgb fg, pty::Rgb bg);
// The look of the card's cell at column, row: its code page 437 glyph in the
// colours the attribute palette and DAC give (the top background bit is
// blink, not colour).
Look CardLook(const monitor::Snapshot& shot, int column, int row);

// The refreshes that start before `ns`.
std::int64_t RefreshesBefore(std::int64_t ns);

}  // namespace sharetest
