/*
 * Gathers the run as lines of JSON and writes them at the end. Frame asks terminal_ for the bytes
 * that bring a terminal up to date, and Event stamps them with their time and adds them to
 * events_. The header states the duration, which only End knows, so the events wait in memory
 * until it has been written.
 */
#include "tools/share/asciicast_writer.h"

#include <cstdio>

#include "monitor/refresh.h"
#include "render/vga_colour.h"

namespace share {

namespace {

std::string Hex(render::Rgb c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
  return s;
}

// Seconds from the start to refresh n, to the microsecond.
std::string Seconds(std::int64_t n) {
  // Adding 500 rounds to the nearest microsecond: 14285714 ns becomes 14286 and prints as
  // 0.014286.
  const std::int64_t us = (monitor::RefreshStartNs(n) + 500) / 1000;
  char s[32];
  std::snprintf(s, sizeof s, "%lld.%06lld", static_cast<long long>(us / 1'000'000),
                static_cast<long long>(us % 1'000'000));
  return s;
}

}  // namespace

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7f) {
      char s[8];
      std::snprintf(s, sizeof s, "\\u%04x", c);
      out += s;
    } else {
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole.
      out += ch;
    }
  }
  return out + "\"";
}

void AsciicastWriter::Event(std::int64_t n, const std::string& bytes) {
  events_ += "[" + Seconds(n) + ", \"o\", " + JsonString(bytes) + "]\n";
}

void AsciicastWriter::Frame(std::int64_t n, const monitor::Picture&, const machine::Machine& pc) {
  const std::string bytes = terminal_.Next(pc);
  if (!bytes.empty()) Event(n, bytes);
}

void AsciicastWriter::End(std::int64_t endRefresh) {
  std::string palette;
  for (std::uint8_t ansi = 0; ansi < 16; ++ansi) {
    // AnsiOf goes from VGA to ANSI order, so its inverse is searched for; the loop relies on every
    // number from 0 to 15 being reached.
    std::uint8_t vga = 0;
    while (render::AnsiOf(vga) != ansi) ++vga;
    palette += (ansi ? ":" : "") + Hex(render::PowerOnTextColour(vga));
  }
  std::string header = "{\"version\": 2, \"width\": 80, \"height\": 25, \"duration\": " + Seconds(endRefresh) +
                       ", \"env\": {\"TERM\": \"xterm-256color\"}, \"theme\": {\"fg\": \"" +
                       Hex(render::PowerOnTextColour(7)) + "\", \"bg\": \"" + Hex(render::PowerOnTextColour(0)) +
                       "\", \"palette\": \"" + palette + "\"}}\n";
  Event(endRefresh, "");
  out_->Write(header);
  out_->Write(events_);
  out_->Commit();
}

}  // namespace share
