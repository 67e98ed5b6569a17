/*
 * Runs the entry routine at least once, with a new machine and host each time, and tells the page
 * of the start, the clock and the end in that order. Without a page it stops after one run.
 */
#include "web/page_main.h"

#include <exception>
#include <memory>
#include <string>

#include "host/run.h"
#include "machine/machine.h"
#include "web/page_bridge.h"
#include "web/web_host.h"

namespace web {

int Main(void (*entry)()) {
  int status = 0;
  do {
    auto pc = std::make_unique<machine::Machine>();
    WebHost host(*pc);
    PageStatus("running", 0);
    PageRunClockStarted(host.ClockStartMs());
    const host::RunEnd end = host::Run(*pc, host, entry);
    status = end.status;
    host.Finish();
    PageEnded(status, end.fault.empty() ? nullptr : end.fault.c_str());
  } while (PageWaitForReplay());
  return status;
}

}  // namespace web
