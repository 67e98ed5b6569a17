#include "web/page_main.h"

#include <exception>
#include <memory>
#include <string>

#include "display/runtime.h"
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
    const char* fault = nullptr;
    std::string what;
    try {
      status = dos::RunProgram(*pc, host, entry);
    } catch (const std::exception& e) {
      what = e.what();
      fault = what.c_str();
      status = 70;
    }
    host.Finish();
    PageEnded(status, fault);
  } while (PageWaitForReplay());
  return status;
}

}  // namespace web
