#pragma once
// Waiting for a child process without ever waiting longer than a test says:
// once the time is up the child is killed (its whole process group when it
// leads one) and reaped, so a wedged program fails its test in seconds and
// leaves nothing running behind it.
#include <sys/resource.h>
#include <sys/types.h>

namespace pty {

// The child's wait(2) status, or -1 when it had not ended within `timeoutMs`
// and was killed.
int WaitChild(pid_t pid, int timeoutMs, rusage* usage = nullptr);

// waitpid(2) with `flags` (__WALL for a ptrace stop, WUNTRACED ...) that never
// waits longer than `timeoutMs`: true with `status` once the child has one to
// report; false when it had none in time (errno ETIMEDOUT, the child left as
// it is) or is no child of this process (ECHILD).
bool WaitStatus(pid_t pid, int flags, int timeoutMs, int& status, rusage* usage = nullptr);

// Ends the child now: SIGKILL to it (and its group when it leads one), then
// reaped; one stuck in the kernel past SIGKILL is told on standard error.
void KillChild(pid_t pid);

}  // namespace pty
