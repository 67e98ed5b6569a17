/*
 * Turns each way a run can end into a RunEnd: a return or ProgramExit gives its status, other
 * exceptions a fault text and 70.
 */
#include "host/run.h"

#include <exception>

#include "dos/runtime.h"

namespace host {

constexpr int kSoftwareFault = 70;

RunEnd Run(machine::Machine& pc, dos::Host& host, void (*entry)()) {
  return Run([&] { return dos::RunProgram(pc, host, entry); });
}

RunEnd Run(const std::function<int()>& run) {
  RunEnd end;
  try {
    end.status = run();
  } catch (const dos::ProgramExit& e) {
    end.status = e.status;
  } catch (const std::exception& e) {
    end.fault = e.what();
    end.status = kSoftwareFault;
  } catch (...) {
    end.fault = "stopped by an unknown fault";
    end.status = kSoftwareFault;
  }
  return end;
}

// Unwinds to the catch of ProgramExit; signal 15 gives status 143.
void EndRun(int signal) { throw dos::ProgramExit{128 + signal}; }

}  // namespace host
