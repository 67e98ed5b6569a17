/*
 * Gives the tests their outside view and their yardstick. RunShell and Share start real processes
 * and bring back status, output and errors, and ReadPng loads a picture such a process wrote.
 * CardLook reduces a cell of a snapshot to a Look through LookOf, so that cells drawn in different
 * ways but looking alike compare equal.
 */
#include "tools/share/tests/share_test_support.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>

#include "monitor/refresh.h"
#include "render/cp437.h"
#include "render/vga_colour.h"

namespace sharetest {

// popen carries only standard output, so standard error goes to a scratch file that is read back
// and removed after the command ends.
Result RunShell(const std::string& command, int seconds) {
  char errName[] = "/tmp/kavren-share-err-XXXXXX";
  const int errFd = ::mkstemp(errName);
  Result r;
  std::string quoted;
  // The command sits inside single quotes, so each quote in it closes them, adds an escaped quote
  // and opens them again: it's becomes it'\''s.
  for (const char ch : command) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  const std::string full =
      "timeout -k 5 " + std::to_string(seconds) + " sh -c '" + quoted + "' 2>" + errName;
  FILE* p = ::popen(full.c_str(), "r");
  if (p) {
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (errFd >= 0) {
    std::array<char, 4096> buf;
    ssize_t n;
    while ((n = ::read(errFd, buf.data(), buf.size())) > 0) r.err.append(buf.data(), static_cast<std::size_t>(n));
    ::close(errFd);
    ::unlink(errName);
  }
  return r;
}

Result Share(const std::string& arguments) { return RunShell(std::string(SHARE_BINARY) + " " + arguments); }

Image ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    // out.rgb already has its size here, so a fresh Image is returned to keep a failed read empty.
    return {};
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

const char kAppgenScript[] =
    "# into the artist form, two letters of the alias\n"
    "9000 Enter\n"
    "11000 \"Rw\"\n"
    "12500 stop\n";

// The keys of kAppgenScript written out by hand: a changed key or time must be changed in both,
// and the stop in kAppgenStopMs.
std::vector<TimedKey> AppgenKeys() { return {{9000, false, 13}, {11000, false, 'R'}, {11000, false, 'w'}}; }

Look LookOf(char32_t glyph, pty::Rgb fg, pty::Rgb bg) {
  if (glyph == U' ' || glyph == 0 || glyph == U'\u00a0') return {U' ', bg, bg};
  if (glyph == U'\u2588') return {U' ', fg, fg};
  return {glyph, fg, bg};
}

Look CardLook(const monitor::Snapshot& shot, int column, int row) {
  // Two bytes a cell, character then attribute: column 2 of row 1 is at 164 and 165.
  const std::uint8_t code = shot.cells[(row * 80 + column) * 2];
  const std::uint8_t attr = shot.cells[(row * 80 + column) * 2 + 1];
  auto colour = [&](int index) {
    const render::Rgb c = render::TextColour(shot.attributePalette.data(), shot.dac.data(), index);
    return pty::Rgb{c.r, c.g, c.b};
  };
  return LookOf(cp437::toUnicode[code], colour(attr & 15), colour((attr >> 4) & 7));
}

// Refreshes count from 0, so the number of the first one at or after `ns` is also how many start
// before it.
std::int64_t RefreshesBefore(std::int64_t ns) { return monitor::FirstRefreshAtOrAfter(ns); }

}  // namespace sharetest
