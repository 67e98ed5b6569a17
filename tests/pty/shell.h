#pragma once
// An interactive bash on a test's pseudo-terminal, with job control (Ctrl+Z,
// bg, fg) and a prompt of its own, "sh> ", so a test sees when the shell has
// the terminal again.
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"

namespace pty {

// The command line of a bash that reads no start-up files.
std::vector<std::string> InteractiveShell();

// "sh>" stands alone on some row (trailing blanks are not kept).
bool ShowsShellPrompt(const VirtualTerminal& t);

// Sets the prompt in the shell running in `s` and waits until it shows;
// false when it has not within `timeoutMs`.
bool SetShellPrompt(Session& s, int timeoutMs);

}  // namespace pty
