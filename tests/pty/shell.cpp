/*
 * Gives tests a bash command line and tells its prompt from the screen's rows.
 */
#include "tests/pty/shell.h"

namespace pty {

std::vector<std::string> InteractiveShell() { return {"/bin/bash", "--norc", "--noprofile", "-i"}; }

bool ShowsShellPrompt(const VirtualTerminal& t) {
  for (int row = 0; row < t.Rows(); ++row)
    if (t.Text(row) == "sh>") return true;
  return false;
}

bool SetShellPrompt(Session& s, int timeoutMs) {
  // The echo of this command holds sh> too, but not alone on its row, so it does not match.
  s.Type("PS1='sh> '\r");
  return s.WaitFor(ShowsShellPrompt, timeoutMs);
}

}  // namespace pty
