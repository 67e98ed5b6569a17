#pragma once
// The signals of a run, shared by the hosts that run a program as a process
// of its own (the terminal's and the window's).
//
// Which signals. Those that end a process by default when they come from
// outside: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE (standard output without
// a reader). Those a fault of the process raises: SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT. A host catches both kinds, and SIGTSTP where it can hand
// its device back; one the process was started with ignored (nohup's SIGHUP,
// a background job's SIGINT and SIGQUIT, `trap '' TERM`) stays ignored, as
// the parent asked. SIGXFSZ is ignored always: a write past the file-size
// limit then fails with EFBIG and takes the way of any failed write (the
// fault screen, the terminal given back) instead of killing the process
// where it stands.
//
// What a handler may do. It runs between any two instructions of the
// program, so it calls only async-signal-safe functions (write, close,
// tcsetattr, sigprocmask, sigaction, raise, clock_gettime), reads only what
// the program keeps whole whenever it looks, and keeps errno for the code it
// broke into. A handler that ends the run does so with RaiseAgain, so the
// parent sees the process end by the signal, with the disposition it had
// before the host's (the default action: the shell's "Terminated", a core).
//
// The invariant with the text files. An ending handler writes out the open
// text files (dos::FlushOpenFilesNow) before the process ends. It finds every
// file's buffer holding whole records because the file writer blocks all
// signals while a buffer or its offset changes (a record going in, a buffer
// going to disk): a handler sees a file before such a change or after it,
// never in the middle, so no record reaches the disk twice, in part, or not
// at all. The handlers must therefore be installed without masks or flags
// that would let them run inside that block, and the flush is the first
// thing an ending handler does, before the slower work of giving a device
// back.
#include <csignal>

namespace host {

inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
inline constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Installs `handler` for `sig`, with no SA_RESTART (a wait under way must see
// the signal) and, the first time, the disposition it replaces kept for
// RaiseAgain. A signal whose default ends or stops the process and that came
// ignored is left ignored: false then, true when the handler is in place.
// Async-signal-safe, so a handler that let the default act for a moment (a
// stop) puts itself back with it.
bool Catch(int sig, void (*handler)(int));

// SIGXFSZ ignored, whatever the process came with.
void IgnoreFileSizeSignal();

// Ends the process by `sig` with the disposition that `sig` had before Catch
// (the default action when it had none of its own): the signal unblocked and
// raised again. Should that disposition let the process go on (a handler of
// a sanitizer that returned), the default action ends it, and failing that
// _exit(128 + sig). Async-signal-safe.
[[noreturn]] void RaiseAgain(int sig);

// Lets the default action of `sig` act on the process now: the stop of
// SIGTSTP, which returns once SIGCONT has continued it. Async-signal-safe.
void ActByDefault(int sig);

}  // namespace host
