#pragma once
// Programs the real-terminal tests start and stop themselves: an X server, a
// terminal emulator, the tools that look at them.
#include <sys/types.h>

#include <string>
#include <vector>

namespace real_terminals {

// Environment changes for a child: "NAME=value" sets, "NAME" alone unsets.
using Environment = std::vector<std::string>;

// Starts `argv` (a full path first) in a process group of its own, standard
// input from /dev/null, output to `logFile` (or /dev/null).
pid_t Start(const std::vector<std::string>& argv, const Environment& env = {}, const std::string& logFile = "");

// Ends a child started by Start and its group: SIGTERM, then SIGKILL if it
// has not ended within `graceMs`.
void Stop(pid_t pid, int graceMs = 3000);

// Runs `argv` to its end and gives its standard output; `status` as wait(2)
// gives it. Killed after `timeoutMs`.
std::string RunForOutput(const std::vector<std::string>& argv, int* status = nullptr, int timeoutMs = 20000);

// The children of `pid` as the kernel lists them.
std::vector<pid_t> ChildrenOf(pid_t pid);

long long NowMs();

}  // namespace real_terminals
