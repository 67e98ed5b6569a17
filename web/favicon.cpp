// The pages' icons, drawn from the art by the renderer: the K of the group's
// logo on the title screen of appgen, as the monitor shows it (its dots 4:3
// stretched), in a black square, sampled by nearest dot so that the blocks
// stay sharp.
//   web_favicon DIR      writes DIR/favicon.png (64x64) and DIR/icon-192.png
#include <cstdio>
#include <string>
#include <vector>

#include "appgen/appgen.h"
#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "machine/machine.h"
#include "monitor/snapshot.h"
#include "render/png.h"

namespace {

// The K on the card's 720x400 picture: its block letters and their shadow.
constexpr int kLeft = 30, kTop = 92, kWidth = 96, kHeight = 122;

std::vector<std::uint8_t> Icon(const std::vector<std::uint8_t>& picture, int size) {
  // A card dot is 4/720 of the tube wide and 3/400 high; the K's height fills the icon.
  const double unitsHigh = kHeight * 3.0 / 400.0;
  const double unitsWide = kWidth * 4.0 / 720.0;
  const int shownWidth = static_cast<int>(size * unitsWide / unitsHigh + 0.5);
  const int left = (size - shownWidth) / 2;
  std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * size * 3, 0);
  for (int y = 0; y < size; ++y) {
    const int sy = kTop + (2 * y + 1) * kHeight / (2 * size);
    for (int x = 0; x < shownWidth; ++x) {
      const int sx = kLeft + (2 * x + 1) * kWidth / (2 * shownWidth);
      for (int c = 0; c < 3; ++c)
        icon[(static_cast<std::size_t>(y) * size + left + x) * 3 + c] = picture[(sy * 720 + sx) * 3 + c];
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_favicon DIR\n");
    return 64;
  }
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  std::vector<std::uint8_t> picture;
  // The title screen stands whole for the first wait of two seconds; the
  // run ends at the menu, where the program first asks for a key.
  host.onDelay = [&](unsigned ms) {
    if (ms == 2000 && picture.empty()) picture = monitor::Render(monitor::TakeSnapshot(pc), false);
  };
  try {
    dos::RunProgram(pc, host, appgen::StartupSequence);
  } catch (const headless::NoMoreKeys&) {
  }
  if (picture.size() != 720u * 400u * 3u) {
    std::fprintf(stderr, "web_favicon: appgen's title screen never stood for two seconds\n");
    return 1;
  }
  const std::string dir = argv[1];
  for (const auto& [name, size] : {std::pair<const char*, int>{"favicon.png", 64}, {"icon-192.png", 192}}) {
    if (!render::WritePng(dir + "/" + name, Icon(picture, size), size, size)) {
      std::fprintf(stderr, "web_favicon: cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
