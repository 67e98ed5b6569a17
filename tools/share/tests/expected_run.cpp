/*
 * Runs a program on the headless host under a simulated clock and answers what the card holds at a
 * given refresh. RunExpected hooks the host's two waits: each first notes the card's state and
 * then moves the clock, so a state counts from the moment it was reached until the next one
 * begins. At and PictureAt search that list by the refresh's start time.
 */
#include "tools/share/tests/expected_run.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "appgen/appgen.h"
#include "display/runtime.h"
#include "headless/headless_host.h"
#include "loader/loader.h"
#include "monitor/refresh.h"

namespace sharetest {

namespace {
constexpr std::int64_t kMs = 1'000'000;
}

const monitor::Snapshot& ExpectedRun::At(std::int64_t n) const {
  const std::int64_t t = monitor::RefreshStartNs(n);
  // Needs at least one state, which the closing note() in RunExpected provides. The list is in
  // time order, so the last match wins.
  const State* found = &states.front();
  for (const State& s : states)
    if (s.fromNs <= t) found = &s;
  return found->shot;
}

std::vector<std::uint8_t> ExpectedRun::PictureAt(std::int64_t n) const {
  return monitor::Render(At(n), monitor::CursorLit(n));
}

ExpectedRun RunExpected(const std::string& program, const std::vector<TimedKey>& keys, std::int64_t stopMs) {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  std::string folder = (std::filesystem::temp_directory_path() / "kavren-share-test-XXXXXX").string();
  if (!::mkdtemp(folder.data())) throw std::runtime_error("mkdtemp failed");
  host.workingDirectory = folder;
  ExpectedRun run;
  std::int64_t now = 0;
  auto note = [&] {
    monitor::Snapshot shot = monitor::TakeSnapshot(pc);
    // No time passed since a state with the same date, so the newer one replaces it. Popping first
    // also makes the next line compare with the state before, and a change undone at once leaves
    // no entry.
    if (!run.states.empty() && run.states.back().fromNs == now) run.states.pop_back();
    if (run.states.empty() || !(run.states.back().shot == shot)) run.states.push_back({now, shot});
  };
  host.onDelay = [&](unsigned ms) {
    note();
    now += ms * kMs;
  };
  std::size_t next = 0;
  host.onKeyWanted = [&] {
    note();
    if (next == keys.size()) {
      if (stopMs >= 0) now = std::max(now, stopMs * kMs);
      return;  // the run ends
    }
    const std::int64_t at = keys[next].atMs * kMs;
    if (at < now) throw std::logic_error("a key scripted before the program waits for it");
    now = at;
    // Keys that share a time go in together: two at 11000 ms are both pushed in one call.
    for (; next < keys.size() && keys[next].atMs * kMs == at; ++next) {
      if (keys[next].extended)
        pc.keyboard.PushExtended(keys[next].code);
      else
        pc.keyboard.Push(keys[next].code);
    }
  };
  try {
    dos::RunProgram(pc, host, program == "loader" ? loader::LoaderMain : appgen::StartupSequence);
  } catch (const headless::NoMoreKeys&) {
  }
  run.endNs = now;
  note();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return run;
}

}  // namespace sharetest
