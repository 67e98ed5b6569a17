/*
 * Gives the tests' bounded waits short names, passing each call on to testsupport unchanged.
 */
#include "tests/pty/child.h"

#include "tests/support/child_wait.h"

namespace pty {

void KillChild(pid_t pid) { testsupport::KillAndReap(pid); }

int WaitChild(pid_t pid, int timeoutMs, rusage* usage) { return testsupport::WaitOrKill(pid, timeoutMs, usage); }

}  // namespace pty
