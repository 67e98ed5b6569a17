#pragma once
// The process's ending signals while a program runs in a window
// (host/signals.h says which; one the process came with ignored stays so).
// An ending signal is noted, interrupts the wait under way, and ends the
// program at once as a closed window does: every open file written out and
// closed. The process then ends by the signal itself, so the parent sees the
// usual status. A fault writes the files out from the handler and ends the
// same way. SIGXFSZ is ignored: a write over the file-size limit fails.
#include <csignal>

namespace window {

void InstallSignalHandlers();
// The ending signal noted, 0 while none.
int EndingSignal();
// Ends the process by that signal, with the disposition it came with.
[[noreturn]] void RaiseAgain(int sig);

}  // namespace window
