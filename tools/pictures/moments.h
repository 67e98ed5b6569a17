#pragma once
// Named moments of a program's run, caught on the headless host: the n-th
// wait of a given length, a key wait, or the screen after the run.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "headless/headless_host.h"
#include "monitor/snapshot.h"
#include "tools/pictures/timeline.h"

namespace pictures {

struct Picture {
  std::string name;
  monitor::Snapshot shot;
};

// The n-th wait (from 1) of ms milliseconds.
struct WaitMoment {
  std::string name;
  unsigned ms;
  int nth;
};

// Catches the listed waits; every wait also goes into timeline when given.
class WaitCatcher {
 public:
  WaitCatcher(std::vector<WaitMoment> moments, std::vector<Picture>& out) : moments_(std::move(moments)), out_(out) {}
  void Attach(headless::HeadlessHost& host, const machine::Machine& pc, Timeline* timeline = nullptr);

 private:
  std::vector<WaitMoment> moments_;
  std::vector<Picture>& out_;
  std::map<unsigned, int> seen_;
};

// The programs, run with their scripts. Each picture is named after its moment.
std::vector<Picture> AppgenPictures();
// The loader's pictures, its whole run, the screen it leaves behind and the
// host's own record of every wait.
struct LoaderRun {
  std::vector<Picture> pictures;
  Timeline timeline;
  monitor::Snapshot end;
  std::vector<unsigned> waits;
};
LoaderRun RunLoader();

}  // namespace pictures
