// The pictures the web page must show, drawn by the renderer on the headless
// host: the program (appgen or loader) is fed the given key codes one at a
// time, and each time it waits for a key with one of the given numbers of
// codes read, the card's state is written as two 720x400 RGB files, the
// cursor lit and dark (N-lit.rgb, N-dark.rgb; the same picture twice when no
// cursor shows). When the program ends, or waits once the codes have run
// out, the state is written as end-lit.rgb and end-dark.rgb. The files the
// program writes go to DIR/files.
//   web_expected_frames PROGRAM CODES_FILE DIR [N...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "appgen/appgen.h"
#include "loader/loader.h"
#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "machine/machine.h"
#include "monitor/snapshot.h"

namespace {

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

void WriteState(const machine::Machine& pc, const std::filesystem::path& dir, const std::string& name) {
  const monitor::Snapshot shot = monitor::TakeSnapshot(pc);
  Write(dir / (name + "-lit.rgb"), monitor::Render(shot, true));
  Write(dir / (name + "-dark.rgb"), monitor::Render(shot, false));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : "";
  if (argc < 4 || (program != "appgen" && program != "loader")) {
    std::fprintf(stderr, "usage: web_expected_frames (appgen|loader) CODES_FILE DIR [N...]\n");
    return 64;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<unsigned char> codes{std::istreambuf_iterator<char>(in), {}};
  const std::filesystem::path dir = argv[3];
  std::filesystem::create_directories(dir / "files");
  std::set<std::size_t> moments;
  for (int i = 4; i < argc; ++i) moments.insert(std::stoul(argv[i]));

  machine::Machine pc;
  headless::HeadlessHost host(pc);
  host.workingDirectory = (dir / "files").string();
  std::size_t fed = 0;
  host.onKeyWanted = [&] {
    if (moments.count(fed)) WriteState(pc, dir, std::to_string(fed));
    if (fed < codes.size()) pc.keyboard().Push(codes[fed++]);
  };
  try {
    dos::RunProgram(pc, host, program == "appgen" ? appgen::StartupSequence : loader::LoaderMain);
  } catch (const headless::NoMoreKeys&) {
  }
  WriteState(pc, dir, "end");
  return 0;
}
