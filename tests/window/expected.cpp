/*
 * Plays scripted keys to a program on an emulated machine and records the screen state at each key
 * wait, each delay and the end. Those snapshots are then rendered at 720x400, scaled into a
 * window-sized image and compared with a real screenshot byte for byte.
 */
#include "tests/window/expected.h"

#include <stdlib.h>

#include <filesystem>

#include "appgen/appgen.h"
#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "loader/loader.h"
#include "machine/machine.h"
#include "tests/support/temp_dir.h"

namespace expected {

Stroke Text(const std::string& ascii) { return {ascii, "", ascii, std::vector<std::uint8_t>(ascii.begin(), ascii.end())}; }
Stroke Text(const std::string& utf8, const std::vector<std::uint8_t>& cp437, const std::string& terminal) {
  return {utf8, "", terminal, cp437};
}

// Gives the first delay of exactly this length, or null; the pointer goes into `delays`, so it
// lasts only as long as that vector is unchanged.
const monitor::Snapshot* Run::DelayOf(unsigned ms) const {
  for (const auto& [length, shot] : delays)
    if (length == ms) return &shot;
  return nullptr;
}

Run Headless(const std::string& program, const std::vector<Batch>& batches, bool stdoutIsScreen) {
  Run run;
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  host.stdoutIsScreen = stdoutIsScreen;
  const testsupport::TempDir dir;
  host.workingDirectory = dir.path.string();
  std::size_t next = 0;
  host.onDelay = [&](unsigned ms) { run.delays.push_back({ms, monitor::TakeSnapshot(pc)}); };
  // The snapshot comes before the push, so keyWaits[i] shows the screen before batch i is typed.
  // Once the batches run out, nothing is pushed.
  host.onKeyWanted = [&] {
    run.keyWaits.push_back(monitor::TakeSnapshot(pc));
    if (next < batches.size())
      for (const Stroke& s : batches[next++])
        for (std::uint8_t c : s.codes) pc.keyboard().Push(c);
  };
  try {
    run.status = dos::RunProgram(pc, host, program == "appgen" ? appgen::StartupSequence : loader::LoaderMain);
    // Reached only when the program returns by itself; after NoMoreKeys `ended` stays false and
    // `status` -1, with the snapshots so far kept.
    run.ended = true;
  } catch (const headless::NoMoreKeys&) {
  }
  run.end = monitor::TakeSnapshot(pc);
  return run;
}

xtest::Image InWindow(const monitor::Snapshot& shot, bool cursorLit, int windowWidth, int windowHeight,
                      const Area& area) {
  // Only the right and bottom edges are tested, so x and y must not be negative.
  if (area.x + area.width > windowWidth || area.y + area.height > windowHeight) return {};
  const std::vector<std::uint8_t> card = monitor::Render(shot, cursorLit);
  xtest::Image image{windowWidth, windowHeight, std::vector<std::uint8_t>(windowWidth * windowHeight * 3, 0)};
  for (int y = 0; y < area.height; ++y) {
    // The card line under the centre of window line y: (y + 1/2) * 400 / height.
    const int sy = static_cast<int>((2LL * y + 1) * 400 / (2LL * area.height));
    for (int x = 0; x < area.width; ++x) {
      // With a width of 1440, x = 3 gives 7 * 720 / 2880 = 1, and the last, x = 1439, gives 719,
      // still inside the card's line.
      const int sx = static_cast<int>((2LL * x + 1) * 720 / (2LL * area.width));
      const std::uint8_t* from = &card[(static_cast<std::size_t>(sy) * 720 + sx) * 3];
      std::uint8_t* to = &image.rgb[(static_cast<std::size_t>(area.y + y) * windowWidth + area.x + x) * 3];
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  return image;
}

std::vector<xtest::Image> Pictures(const monitor::Snapshot& shot, int windowWidth, int windowHeight,
                                   const Area& area) {
  // A screenshot taken before the window took its new size shows something else.
  if (area.x + area.width > windowWidth || area.y + area.height > windowHeight) return {};
  std::vector<xtest::Image> pictures{InWindow(shot, true, windowWidth, windowHeight, area)};
  // Without a cursor the lit and dark pictures would be alike, so one is enough.
  if (shot.HasCursor()) pictures.push_back(InWindow(shot, false, windowWidth, windowHeight, area));
  return pictures;
}

// An empty list matches nothing, so a screenshot of the wrong size counts as not yet showing the
// state.
bool Shows(const xtest::Image& screenshot, const std::vector<xtest::Image>& pictures) {
  for (const xtest::Image& p : pictures)
    if (p.width == screenshot.width && p.height == screenshot.height && p.rgb == screenshot.rgb) return true;
  return false;
}

}  // namespace expected
