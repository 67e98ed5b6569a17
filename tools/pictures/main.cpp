// pictures: runs the programs on the headless host and writes what the VGA
// showed as PNG files (named moments, every font as a glyph sheet) and the
// loader's whole run as an animated GIF at its own timing.
//
//   pictures [--out DIR] [--loop-hold MS] [appgen] [loader] [fonts] [animation] [icons]
//
// With no part named, every part that this build has is written but the
// icons, which go in DIR/hicolor/NxN/apps/ as a desktop's icon theme has them. DIR defaults
// to docs/pictures. --loop-hold makes the animation loop, holding the screen
// the loader leaves for MS milliseconds before it starts over; without it the
// animation plays once and stays on that screen.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "machine/rom_font.h"
#include "render/png.h"
#include "render/text_mode.h"
#include "tools/pictures/gif_animation.h"
#include "tools/pictures/glyph_sheet.h"
#include "tools/pictures/icons.h"
#include "tools/pictures/moments.h"
#if PICTURES_HAVE_APPGEN_FONT
#include "appgen_assets.h"
#endif
#if PICTURES_HAVE_LOADER_FONT
#include "loader_assets.h"
#endif

namespace {
namespace fs = std::filesystem;
using pictures::Picture;

int failures = 0;

void WritePicture(const fs::path& folder, const std::string& name, const monitor::Snapshot& shot) {
  const fs::path path = folder / (name + ".png");
  if (render::WritePng(path.string(), monitor::Render(shot), render::kTextWidth, render::kTextHeight)) {
    std::printf("%s\n", path.c_str());
  } else {
    std::fprintf(stderr, "pictures: cannot write %s\n", path.c_str());
    ++failures;
  }
}

void WriteAll(const fs::path& folder, const std::vector<Picture>& pictures) {
  for (const Picture& p : pictures) WritePicture(folder, p.name, p.shot);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = cli::Answer(argc, argv, cli::kPictures); answered >= 0) return answered;
  fs::path folder = "docs/pictures";
  pictures::GifOptions gifOptions;
  std::set<std::string> parts;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "--loop-hold" && i + 1 < argc) {
      gifOptions.loopHoldMs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "appgen" || a == "loader" || a == "fonts" || a == "animation" || a == "icons") {
      parts.insert(a);
    } else if (a == "--out" || a == "--loop-hold") {
      return cli::Refuse(argv[0], a + " needs a value");
    } else {
      return cli::Refuse(argv[0], (a.starts_with("-") ? "unknown option '" : "unknown part '") + a + "'");
    }
  }
  const bool all = parts.empty();
  auto wanted = [&](const char* part) { return all || parts.count(part) > 0; };
  std::error_code error;
  fs::create_directories(folder, error);

  if (wanted("fonts")) {
    WritePicture(folder, "font_vga", pictures::GlyphSheet(machine::RomFontSlots().data()));
#if PICTURES_HAVE_APPGEN_FONT
    WritePicture(folder, "font_appgen", pictures::GlyphSheet(appgen::appgenFont.bytes));
#endif
#if PICTURES_HAVE_LOADER_FONT
    WritePicture(folder, "font_loader", pictures::GlyphSheet(loader::loaderFont.bytes));
#endif
  }

#if PICTURES_HAVE_APPGEN
  if (wanted("appgen")) WriteAll(folder, pictures::AppgenPictures());
#else
  if (parts.count("appgen")) std::fprintf(stderr, "pictures: this build has no appgen\n"), ++failures;
#endif

#if PICTURES_HAVE_LOADER
  if (wanted("loader") || wanted("animation")) {
    const pictures::LoaderRun run = pictures::RunLoader();
    const pictures::Timeline& timeline = run.timeline;
    if (wanted("loader")) WriteAll(folder, run.pictures);
    if (wanted("animation")) {
      const fs::path path = folder / "loader.gif";
      if (pictures::WriteGif(path.string(), timeline, run.end, gifOptions)) {
        std::printf("%s (%zu states, %llu ms)\n", path.c_str(), timeline.states.size(),
                    static_cast<unsigned long long>(timeline.TotalMs()));
      } else {
        std::fprintf(stderr, "pictures: cannot write %s\n", path.c_str());
        ++failures;
      }
    }
  }
#else
  if (parts.count("loader") || parts.count("animation"))
    std::fprintf(stderr, "pictures: this build has no loader\n"), ++failures;
#endif
  if (parts.count("icons")) {
    for (const pictures::IconArt& icon : pictures::ProgramIcons()) {
      const std::vector<std::uint8_t> card = monitor::Render(icon.shot);
      for (const int size : pictures::kIconSizes) {
        const std::string side = std::to_string(size);
        const fs::path apps = folder / "hicolor" / (side + "x" + side) / "apps";
        fs::create_directories(apps, error);
        const fs::path path = apps / (icon.name + ".png");
        if (render::WritePngRgba(path.string(), pictures::DrawIcon(card, icon.cut, size), size, size)) {
          std::printf("%s\n", path.c_str());
        } else {
          std::fprintf(stderr, "pictures: cannot write %s\n", path.c_str());
          ++failures;
        }
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
