#include "host/run.h"

#include <exception>

#include "display/runtime.h"

namespace host {

constexpr int kSoftwareFault = 70;

RunEnd Run(machine::Machine& pc, dos::Host& host, void (*entry)(), const std::function<void()>& start) {
  RunEnd end;
  try {
    if (start) start();
    end.status = dos::RunProgram(pc, host, entry);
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

void EndRun(int signal) { throw dos::ProgramExit{128 + signal}; }

}  // namespace host
