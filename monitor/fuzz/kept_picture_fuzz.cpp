// The monitor's kept picture, drawn cell by cell from the machine's change
// record, against the whole renderer's picture of the same state after every
// scan, for operation sequences the fuzzer's bytes choose.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "monitor/monitor.h"
#include "monitor/snapshot.h"
#include "monitor/tests/machine_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const monitortest::Numbers next = [&](unsigned n) { return in.ConsumeIntegralInRange<unsigned>(0, n - 1); };
  machine::Machine pc;
  monitor::Monitor shown;
  std::int64_t refresh = 0;
  while (in.remaining_bytes() > 0) {
    for (unsigned ops = next(6); ops > 0; --ops) monitortest::ApplyOp(pc, next);
    refresh += next(12);
    shown.Scan(pc, refresh);
    if (shown.Shown() != monitor::Render(monitor::TakeSnapshot(pc), monitor::CursorLit(refresh))) std::abort();
  }
  return 0;
}
