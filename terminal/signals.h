#pragma once
// The process's signals while a program runs on the terminal (host/signals.h
// says which, and what the process came with ignored stays so). Ending
// signals and faults first write out and close the program's open files,
// then give the terminal back and end the process by the signal itself, so
// the parent sees the usual status. SIGTSTP gives the terminal back and
// stops; SIGCONT and SIGWINCH are only noted, for the host to act on at its
// next wait. SIGXFSZ is ignored: a write over the file-size limit fails.
#include <csignal>
#include <string>

namespace terminal {

void InstallSignalHandlers(int ttyFd);
// What the terminal is sent when the process leaves it, at any moment: the
// cursor to its place, colours, palette and cursor shape reset, the cursor
// shown. A program's own end leaves the cursor where the program put it; a
// signal or a stop puts it below the picture, for the shell's prompt.
void SetLeavingBytes(const std::string& atExit, const std::string& bySignal);
// Writes those bytes and restores the modes (the normal way out); nothing
// when the terminal is not held in raw mode (given back already, as at a
// stop). From the background too.
void LeaveTerminal();

// Set by the handlers, cleared by whoever acts on them.
extern volatile std::sig_atomic_t resized;
extern volatile std::sig_atomic_t resumed;
// How long Ctrl+Z kept the process stopped, in nanoseconds, since last taken.
long long TakeStoppedNs();

}  // namespace terminal
