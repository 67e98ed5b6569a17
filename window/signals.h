#pragma once
// The process's ending signals while a program runs in a window. SIGINT,
// SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (standard output without a reader) are
// noted, interrupt the wait under way, and end the program at once as a
// closed window does: every open file written out and closed. The process
// then ends by the signal itself, so the parent sees the usual status. A
// fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes the files out from
// the handler and ends the same way.
#include <csignal>

namespace window {

void InstallSignalHandlers();
// The ending signal noted, 0 while none.
int EndingSignal();
// Ends the process by that signal, with its default action.
[[noreturn]] void RaiseAgain(int sig);

}  // namespace window
