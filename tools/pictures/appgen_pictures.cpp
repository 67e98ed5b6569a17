// appgen's moments. Its start-up is a fixed run of waits; after that every
// screen waits for a key once it has faded in, so the script below answers
// each key wait in turn and names the ones worth a picture: the menu, each
// form half filled in (nine answers given, the tenth field open), the
// thank-you pages, the info page; the exit screen is what the run leaves.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "appgen/appgen.h"
#include "dos/runtime.h"
#include "tools/pictures/moments.h"

namespace pictures {

namespace {
struct Key {
  bool extended;
  std::uint8_t code;
};
struct Step {
  std::string picture;  // empty: no picture at this key wait
  std::vector<Key> keys;
};

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kUpScan = 72;
constexpr std::uint8_t kDownScan = 80;

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back({false, static_cast<std::uint8_t>(c)});
  keys.push_back({false, kEnter});
  return keys;
}

const std::vector<std::string> kArtistAnswers = {
    "Rustwing", "RW", "Mara Ostrander", "Port Avel  NS", "555", "014", "2291", "555", "014", "2292",
    "none", "none", "since the 286", "ANSi and a bit of VGA", "fonts, modems, tea",
    "i draw with the pen tool only", "got a fresh set of logos", "for the next pack"};
const std::vector<std::string> kDistroAnswers = {
    "Lamplighter", "2", "The Glass Harbour", "Port Avel  NS", "555", "014", "7700", "555", "014", "7701",
    "none", "none", "two years", "1.2 gigs", "28.8", "kvrn member board", "all packs online", "call in"};

std::vector<Step> Script() {
  std::vector<Step> steps;
  auto form = [&steps](const std::string& name, const std::vector<std::string>& answers) {
    for (std::size_t i = 0; i < answers.size(); ++i) steps.push_back({i == 9 ? name + "_form" : "", Typed(answers[i])});
    steps.push_back({name + "_form_done", {{false, ' '}}});
    steps.push_back({name + "_thanks", {{false, ' '}}});
  };
  steps.push_back({"appgen_menu", {{false, kEnter}}});
  form("appgen_artist", kArtistAnswers);
  steps.push_back({"", {{true, kDownScan}, {false, kEnter}}});
  form("appgen_distro", kDistroAnswers);
  steps.push_back({"", {{true, kDownScan}, {true, kDownScan}, {false, kEnter}}});
  steps.push_back({"appgen_info", {{false, ' '}}});
  steps.push_back({"", {{true, kUpScan}, {false, kEnter}}});
  return steps;
}
}  // namespace

std::vector<Picture> AppgenPictures() {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  host.stdoutIsScreen = true;
  char folder[] = "/tmp/appgen_pictures_XXXXXX";  // the application files go here
  if (::mkdtemp(folder)) host.workingDirectory = folder;
  std::vector<Picture> pictures;
  WaitCatcher catcher(
      {
          // The first step of the fade-out after the loading text, one level
          // below full: the only moment the whole loading line is shown.
          {"appgen_loading", 5, 1},
          {"appgen_title", 2000, 1},
      },
      pictures);
  catcher.Attach(host, pc);

  const std::vector<Step> steps = Script();
  std::size_t next = 0;
  host.onKeyWanted = [&] {
    if (next == steps.size()) return;  // the script is over: the run ends
    const Step& step = steps[next++];
    if (!step.picture.empty()) pictures.push_back({step.picture, monitor::TakeSnapshot(pc)});
    for (const Key& k : step.keys) {
      if (k.extended)
        pc.keyboard().PushExtended(k.code);
      else
        pc.keyboard().Push(k.code);
    }
  };
  try {
    dos::RunProgram(pc, host, appgen::StartupSequence);
  } catch (const headless::NoMoreKeys&) {
    // Only if the program asked for more keys than the script has.
  }
  pictures.push_back({"appgen_exit", monitor::TakeSnapshot(pc)});
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return pictures;
}

}  // namespace pictures
