#include "tools/share/recording.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "display/runtime.h"
#include "host/refresh_host.h"
#include "tools/share/programs.h"

namespace share {

namespace {

// A clock that stands still until the host moves it.
class VirtualClock : public host::Clock {
 public:
  std::int64_t NowNs() const override { return nowNs_; }
  void MoveTo(std::int64_t ns) {
    if (ns > nowNs_) nowNs_ = ns;
  }

 private:
  std::int64_t nowNs_ = 0;
};

constexpr std::int64_t kNsPerMs = host::kNsPerMs;

// The recording host: sleeping moves the virtual clock on, the keys come from
// the script at their times, each picture goes to the sink.
class RecordingHost : public host::RefreshHost {
 public:
  RecordingHost(machine::Machine& pc, VirtualClock& clock, const RecordOptions& options, FrameSink& sink,
                std::string folder)
      : host::RefreshHost(pc, clock, true),
        clock_(clock),
        script_(options.keys),
        untilNs_(options.untilMs < 0 ? monitor::kNever : options.untilMs * kNsPerMs),
        sink_(sink),
        folder_(std::move(folder)) {}

  std::string WorkingDirectory() const override { return folder_; }
  // Standard output is the screen; should anything come here, it is no
  // business of the tool's own output.
  void WriteStdout(const char*, std::size_t) override {}
  std::size_t KeysUnused() const { return script_.keys.size() - next_; }
  // The recording ended at its limit, not with the program.
  bool Cut() const { return cut_; }
  // The screen the run left, held from now on for `ms`.
  void Hold(unsigned ms) {
    holding_ = true;
    core_.StartAfresh();
    Delay(ms);
  }

 protected:
  bool SleepUntil(std::int64_t ns, bool stopOnKey) override {
    if (ns >= untilNs_) {
      // The clip ends here; a refresh at this moment is no longer in it.
      clock_.MoveTo(untilNs_);
      cut_ = true;
      throw dos::ProgramExit{0};
    }
    if (!holding_) {
      // The keys that have come by `ns` go into the keyboard's queue, those
      // of one moment together; a key wait ends at the first that comes.
      if (next_ < script_.keys.size() && script_.keys[next_].atMs * kNsPerMs <= ns) {
        const std::int64_t at = script_.keys[next_].atMs;
        clock_.MoveTo(at * kNsPerMs);
        for (; next_ < script_.keys.size() && script_.keys[next_].atMs == at; ++next_) {
          const ScriptedKey& k = script_.keys[next_];
          if (k.extended)
            core_.pc().keyboard.PushExtended(k.code);
          else
            core_.pc().keyboard.Push(k.code);
        }
        if (stopOnKey) return false;
        return SleepUntil(ns, false);
      }
      if (stopOnKey && next_ == script_.keys.size()) {
        // No key will come: the run stops at the script's stop, else at once.
        const std::int64_t stopNs = script_.endMs ? *script_.endMs * kNsPerMs : clock_.NowNs();
        if (ns >= stopNs) {
          clock_.MoveTo(stopNs);
          throw dos::ProgramExit{0};
        }
      }
    }
    clock_.MoveTo(ns);
    return true;
  }
  void Present(const monitor::Picture& picture) override {
    sink_.Frame(monitor::RefreshAt(clock_.NowNs()), picture, core_.pc());
  }
  void Ring(unsigned) override {}

 private:
  VirtualClock& clock_;
  const KeyScript& script_;
  std::int64_t untilNs_;
  FrameSink& sink_;
  std::string folder_;
  std::size_t next_ = 0;
  bool holding_ = false;
  bool cut_ = false;
};

}  // namespace

bool KnownProgram(const std::string& name) { return EntryOf(name) != nullptr; }

RecordResult Record(const std::string& program, const RecordOptions& options, FrameSink& sink) {
  const ProgramEntry entry = EntryOf(program);
  if (!entry) throw std::runtime_error("no program '" + program + "' in this build");
  std::string folder = (std::filesystem::temp_directory_path() / "kavren_share_XXXXXX").string();
  if (!::mkdtemp(folder.data())) throw std::runtime_error(folder + ": " + std::strerror(errno));

  machine::Machine pc;
  VirtualClock clock;
  RecordingHost host(pc, clock, options, sink, folder);
  RecordResult result;
  try {
    dos::RunProgram(pc, host, entry);
    result.programEndNs = clock.NowNs();
    if (!host.Cut()) {
      try {
        host.Hold(options.holdMs);
      } catch (const dos::ProgramExit&) {  // the clip ended within the hold
      }
    }
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    throw;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  result.endRefresh = monitor::FirstRefreshAtOrAfter(clock.NowNs());
  result.keysUnused = host.KeysUnused();
  sink.End(result.endRefresh);
  return result;
}

}  // namespace share
