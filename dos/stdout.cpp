#include "dos/stdout.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "dos/format.h"
#include "dos/runtime.h"
#include "machine/io.h"

namespace dos {
namespace {
constexpr std::size_t kBufferSize = 512;
std::string pending;

void Teletype(char c) {
  machine::Registers r;
  r.ax = static_cast<std::uint16_t>(0x0E00 | static_cast<unsigned char>(c));
  machine::int86(0x10, r, r);
}

void ToScreen(const std::string& text) {
  for (char c : text) {
    if (c == '\n') {
      Teletype('\r');
      Teletype('\n');
    } else if (c == '\t') {
      do Teletype(' ');
      while (machine::Bound().CursorColumn() % 8 != 0);
    } else {
      Teletype(c);
    }
  }
}
}  // namespace

int printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  Host& host = Current().host;
  if (host.StdoutIsScreen()) {
    ToScreen(text);
  } else {
    pending += text;
    if (pending.size() >= kBufferSize) {
      // Taken out of the buffer before the host has them: a host that ends
      // the run meanwhile has written them, and no flush writes them again.
      const std::size_t whole = pending.size() - pending.size() % kBufferSize;
      const std::string out = pending.substr(0, whole);
      pending.erase(0, whole);
      host.WriteStdout(out.data(), out.size());
    }
  }
  return static_cast<int>(text.size());
}

void FlushStdout() {
  if (pending.empty()) return;
  std::string out;
  out.swap(pending);
  Current().host.WriteStdout(out.data(), out.size());
}

void ResetStdout() { pending.clear(); }

}  // namespace dos
