/*
 * Picks out terminals by their TERM name and adds the autowrap controls to their capability
 * strings.
 */
#include "terminal/cterm_wrap.h"

namespace terminal {
namespace {
const char kWrapOff[] = "\x1b[?7l";
const char kWrapOn[] = "\x1b[?7h";
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

bool ImmediateWrap(const std::string& term) {
  // The dash keeps out longer names that merely begin with ansi; ansi-bbs matches.
  return term == "ansi" || StartsWith(term, "ansi-") || term == "pc3" || StartsWith(term, "pc3-") ||
         StartsWith(term, "pcansi") || term == "syncterm" || StartsWith(term, "cterm");
}

void HoldWrap(Capabilities& caps) {
  // The control already present marks an earlier call.
  if (caps.cursorShape.find(kWrapOff) != std::string::npos) return;
  caps.cursorShape += kWrapOff;
  caps.cursorReset += kWrapOn;
}

}  // namespace terminal
