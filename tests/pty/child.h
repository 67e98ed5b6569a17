#pragma once
// Waiting for a child process without ever waiting longer than a test says:
// once the time is up the child is killed (its whole process group when it
// leads one) and reaped, so a wedged program fails its test in seconds and
// leaves nothing running behind it. (tests/support/child_wait.h has the
// bounded waitpid these are made of.)
#include <sys/resource.h>
#include <sys/types.h>

namespace pty {

// The child's wait(2) status, or -1 when it had not ended within `timeoutMs`
// and was killed.
int WaitChild(pid_t pid, int timeoutMs, rusage* usage = nullptr);

// Ends the child now: SIGKILL to it (and its group when it leads one), then
// reaped; one stuck in the kernel past SIGKILL is told on standard error.
void KillChild(pid_t pid);

}  // namespace pty
