/*
 * Ending signals are only noted, to be polled through EndingSignal, where 0 means none came; fault
 * signals flush the open files and are raised again at once.
 */
#include "window/signals.h"

#include "dos/textfile.h"
#include "host/signals.h"

namespace window {
namespace {
volatile std::sig_atomic_t ending = 0;

void OnEnding(int sig) { ending = sig; }

void OnFault(int sig) {
  dos::FlushOpenFilesNow();
  host::RaiseAgain(sig);
}
}  // namespace

void InstallSignalHandlers() {
  host::IgnoreFileSizeSignal();
  for (int sig : host::kEndingSignals) host::Catch(sig, OnEnding);
  for (int sig : host::kFaultSignals) host::Catch(sig, OnFault);
}

int EndingSignal() { return ending; }

void RaiseAgain(int sig) { host::RaiseAgain(sig); }

}  // namespace window
