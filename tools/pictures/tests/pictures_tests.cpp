#include <gif_lib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "tools/pictures/gif_animation.h"
#include "tools/pictures/glyph_sheet.h"
#include "monitor/snapshot.h"
#include "tpal/tpal.h"
#if PICTURES_HAVE_LOADER
#include "loader_assets.h"
#include "tests/support/temp_dir.h"
#include "tools/pictures/moments.h"
#endif

namespace {
using namespace pictures;
namespace fs = std::filesystem;

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) { return os << "(" << p.r << "," << p.g << "," << p.b << ")"; }

Pixel At(const std::vector<std::uint8_t>& rgb, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * 720 + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// The 8 dots of scan line `line` of the cell at column, row (from 1), as '#' and '.'.
std::string Dots(const std::vector<std::uint8_t>& rgb, int column, int row, int line, Pixel on) {
  std::string s;
  for (int d = 0; d < 9; ++d) s += At(rgb, (column - 1) * 9 + d, (row - 1) * 16 + line) == on ? '#' : '.';
  return s;
}

const Pixel kLightGrey{170, 170, 170};

// The VGA's own "A" and, once a program has loaded its font, that font's "A",
// read off the screen of an emulated card (cell 1,1 holds 41h in light grey).
TEST(Snapshot, GlyphOfTheCardsFontAndOfALoadedFont) {
  machine::Machine pc;
  pc.MemWrite(machine::Machine::kTextBase, 0x41);
  pc.SetCursorVisible(false);
  const std::vector<std::string> vgaA = {
      ".........", ".........", "...#.....", "..###....", ".##.##...", "##...##..", "##...##..", "#######..",
      "##...##..", "##...##..", "##...##..", "##...##..", ".........", ".........", ".........", "........."};
  auto rgb = monitor::Render(monitor::TakeSnapshot(pc));
  for (int line = 0; line < 16; ++line) EXPECT_EQ(Dots(rgb, 1, 1, line, kLightGrey), vgaA[line]) << "VGA font, line " << line;

#if PICTURES_HAVE_LOADER_FONT
  headless::HeadlessHost host(pc);
  dos::RunProgram(pc, host, [] {
    tpal::InitTPALDriver();
    tpal::LoadFont(loader::loaderFont);
  });
  const std::vector<std::string> loaderA = {
      ".........", ".........", "..###....", ".##.##...", "##...##..", "##...##..", "##...##..", "#######..",
      "#######..", "##...##..", "##...##..", "##...##..", ".........", ".........", ".........", "........."};
  rgb = monitor::Render(monitor::TakeSnapshot(pc));
  for (int line = 0; line < 16; ++line) EXPECT_EQ(Dots(rgb, 1, 1, line, kLightGrey), loaderA[line]) << "loader font, line " << line;
#endif
}

TEST(Snapshot, ColourThroughAttributePaletteAndDacAndTheCursor) {
  machine::Machine pc;
  // Colour 4 on colour 1: palette register 4 -> DAC 20 set to (63, 32, 1), register 1 -> DAC 1 as at power-on.
  pc.MemWrite(machine::Machine::kTextBase + 2 * 81, 0xDB);
  pc.MemWrite(machine::Machine::kTextBase + 2 * 81 + 1, 0x14);
  pc.SetPaletteRegister(4, 20);
  auto dac = pc.dac().Registers();
  dac[60] = 63;
  dac[61] = 32;
  dac[62] = 1;
  pc.LoadDac(dac);
  pc.SetCursorColumn(4);  // column 5, row 3
  pc.SetCursorRow(2);
  const auto rgb = monitor::Render(monitor::TakeSnapshot(pc));
  EXPECT_EQ(At(rgb, 9 + 3, 16 + 8), (Pixel{255, 130, 4})) << "full block in colour 4";
  EXPECT_EQ(At(rgb, 9 + 8, 16 + 8), (Pixel{255, 130, 4})) << "DBh repeats its eighth dot";
  EXPECT_EQ(At(rgb, 18, 16 + 8), (Pixel{0, 0, 0})) << "next cell";
  EXPECT_EQ(At(rgb, 4 * 9, 2 * 16 + 13), kLightGrey) << "underline cursor, scan line 13";
  EXPECT_EQ(At(rgb, 4 * 9, 2 * 16 + 14), kLightGrey) << "underline cursor, scan line 14";
  EXPECT_EQ(At(rgb, 4 * 9, 2 * 16 + 12), (Pixel{0, 0, 0}));
  EXPECT_EQ(At(rgb, 4 * 9, 2 * 16 + 15), (Pixel{0, 0, 0}));
}

TEST(GlyphSheet, EveryCodeAtItsPlace) {
  std::uint8_t font[8192] = {};
  for (int c = 0; c < 256; ++c) font[32 * c] = static_cast<std::uint8_t>(c);  // scan line 0 spells the code
  const monitor::Snapshot sheet = GlyphSheet(font);
  const auto rgb = monitor::Render(sheet);
  for (int code : {0x00, 0x41, 0x9F, 0xC4, 0xFF}) {
    const int column = 17 + 3 * (code % 16), row = 5 + code / 16;
    std::string expected;
    for (int d = 0; d < 8; ++d) expected += (code & (0x80 >> d)) ? '#' : '.';
    expected += (code >= 0xC0 && code <= 0xDF && (code & 1)) ? '#' : '.';
    EXPECT_EQ(Dots(rgb, column, row, 0, Pixel{255, 255, 255}), expected) << std::hex << code;
  }
}

// The run's times rounded to 10 ms set the frame boundaries; a state shorter
// than a frame of 20 ms shares one, showing the longest held (of equals the later).
TEST(PlanGifFrames, BoundariesAtRoundedTimes) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> holds;
    std::vector<std::pair<std::size_t, unsigned>> frames;  // state, hundredths
  };
  const Case cases[] = {
      {"steps of 49 ms", {49, 49, 49}, {{0, 5}, {1, 5}, {2, 5}}},
      {"a fade at 4 ms", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {{3, 2}, {8, 2}}},
      {"short states between long ones", {1000, 3, 3, 1000}, {{0, 100}, {3, 101}}},
      {"a wait of 0 ms", {0, 30}, {{1, 3}}},
      {"a short end goes to the frame before", {30, 4}, {{0, 3}}},
      {"one short state alone", {5}, {{0, 1}}},
      {"carried remainder", {15, 15, 15, 15}, {{0, 2}, {2, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::size_t, unsigned>> got;
    for (const GifFrame& f : PlanGifFrames(c.holds)) got.push_back({f.state, f.delayCs});
    EXPECT_EQ(got, c.frames);
  }
}

#if PICTURES_HAVE_LOADER
// The GIF read back and drawn frame over frame shows the run's states in order,
// each held as long as the run held it, to within the rounding.
TEST(LoaderAnimation, FramesAndTimingOfTheWholeRun) {
  const LoaderRun run = RunLoader();
  const std::uint64_t runMs = std::accumulate(run.waits.begin(), run.waits.end(), std::uint64_t{0});
  // 13,675 ms of the script's own waits, 62 + 63 fade steps of 4 ms and the fade-in's 1 ms.
  EXPECT_EQ(runMs, 13675u + 125u * 4u + 1u);
  EXPECT_EQ(run.timeline.TotalMs(), runMs);

  const testsupport::TempDir folder;
  const fs::path dir = folder.path;
  const std::string path = (dir / "loader.gif").string();
  ASSERT_TRUE(WriteGif(path, run.timeline, run.end));
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->SWidth, 720);
  ASSERT_EQ(gif->SHeight, 400);

  std::vector<std::uint8_t> canvas(720 * 400 * 3, 0);
  std::size_t state = 0;
  std::uint64_t stateEndMs = 0;
  std::uint64_t gifMs = 0;
  const int frames = gif->ImageCount;
  for (int i = 0; i < frames; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    GraphicsControlBlock gcb;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
    const GifImageDesc& d = img.ImageDesc;
    ASSERT_NE(d.ColorMap, nullptr) << "each frame has its own colour table";
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = d.ColorMap->Colors[img.RasterBits[y * d.Width + x]];
        std::uint8_t* p = &canvas[((d.Top + y) * 720 + d.Left + x) * 3];
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
      }
    gifMs += 10u * static_cast<unsigned>(gcb.DelayTime);
    if (i == frames - 1) {
      EXPECT_EQ(canvas, monitor::Render(run.end)) << "the last frame is the screen the run leaves";
      EXPECT_EQ(gcb.DelayTime, 0);
      break;
    }
    EXPECT_GE(gcb.DelayTime, 2) << "frame " << i;
    // States too short for a frame of their own may be passed over; none held 30 ms or more.
    while (state < run.timeline.states.size() && monitor::Render(run.timeline.states[state].shot) != canvas) {
      ASSERT_LT(run.timeline.states[state].ms, 30u) << "state " << state << " has no frame";
      stateEndMs += run.timeline.states[state].ms;
      ++state;
    }
    ASSERT_LT(state, run.timeline.states.size()) << "frame " << i << " shows no state of the run";
    // The matched state and any after it that look the same make up this frame.
    do {
      stateEndMs += run.timeline.states[state].ms;
      ++state;
    } while (state < run.timeline.states.size() && monitor::Render(run.timeline.states[state].shot) == canvas);
    EXPECT_LE(gifMs > stateEndMs ? gifMs - stateEndMs : stateEndMs - gifMs, 30u + 5u) << "frame " << i;
  }
  EXPECT_EQ(gifMs, (runMs + 5) / 10 * 10) << "the whole run, rounded once";
  for (; state < run.timeline.states.size(); ++state) EXPECT_LT(run.timeline.states[state].ms, 30u);
  // Every step of the name reveal (28 of 49 ms) and the white 399 ms flash are frames.
  EXPECT_GT(frames, 28 + 1);
  DGifCloseFile(gif, &error);
  fs::remove_all(dir);
}

TEST(LoaderAnimation, EveryNamedMomentIsCaught) {
  const LoaderRun run = RunLoader();
  std::vector<std::string> names;
  for (const Picture& p : run.pictures) names.push_back(p.name);
  const std::vector<std::string> expected = {
      "loader_title_vga_font", "loader_title_loader_font", "loader_name_reveal", "loader_fly_in",
      "loader_name_flash",     "loader_warez_flash",       "loader_marquee_sysop", "loader_marquee_remote",
      "loader_marquee_msgco",  "loader_online_flash",      "loader_morph",       "loader_final_flash",
      "loader_end"};
  std::vector<std::string> sortedNames = names, sortedExpected = expected;
  std::sort(sortedNames.begin(), sortedNames.end());
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sortedNames, sortedExpected);
  // The title before the loader's font is in the card's own font, shown as
  // the DAC holds it in the fade-in's last step: the card's own colours, each
  // level one below, none below 0.
  const Picture& vga = run.pictures.front();
  ASSERT_EQ(vga.name, "loader_title_vga_font");
  machine::Machine fresh;
  for (int i = 0; i < 8192; ++i) ASSERT_EQ(vga.shot.font[i], fresh.planes().Read(2, i)) << i;
  for (int i = 0; i < 768; ++i) {
    const int own = fresh.dac().Registers()[i];
    ASSERT_EQ(vga.shot.dac[i], own > 0 ? own - 1 : 0) << "DAC byte " << i;
  }
}
#endif

}  // namespace
