#pragma once
// A program's run recorded as a monitor on the card saw it, on a clock of the
// recording's own: the run takes no real time, yet every wait of the program
// lasts what it lasts and every scripted key comes at its moment. The card
// refreshes 70 times a second; each refresh whose picture differs from the
// one before goes to the sink, with the machine as it stood then, so that a
// sink may read the text cells too. Once the program has ended (or its key
// script has stopped it), the screen it leaves is held for `holdMs`.
#include <cstdint>
#include <functional>
#include <string>

#include "machine/machine.h"
#include "monitor/monitor.h"
#include "tools/share/key_script.h"

namespace share {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Refresh n shows `picture`, different from the refresh before; the first
  // call is refresh 0. `pc` is the machine as the refresh found it.
  virtual void Frame(std::int64_t n, const monitor::Picture& picture, const machine::Machine& pc) = 0;
  // The recording is the refreshes [0, endRefresh): the last frame lasts
  // until endRefresh.
  virtual void End(std::int64_t endRefresh) = 0;
};

struct RecordOptions {
  KeyScript keys;
  unsigned holdMs = 2000;
  // When not negative, the recording ends at this moment even if the run
  // (or the hold) goes on: a clip of the run's start.
  std::int64_t untilMs = -1;
};

struct RecordResult {
  std::int64_t programEndNs = 0;  // the program's clock when it ended
  std::int64_t endRefresh = 0;    // the recording's length in refreshes
  std::uint64_t keysUnused = 0;   // scripted keys the run never took
};

// Runs the named program ("appgen" or "loader"); false when there is none
// of that name in this build.
bool KnownProgram(const std::string& name);
// Runs `program` (KnownProgram) into `sink`. Its files go to a scratch folder
// that is removed afterwards. Throws std::runtime_error when the scratch
// folder cannot be made.
RecordResult Record(const std::string& program, const RecordOptions& options, FrameSink& sink);

}  // namespace share
