/*
 * Compares the compiled image tables byte by byte with known contents, then runs the manifest path
 * while the test runs. ReadManifest fills a Manifest, Build turns it into header text and the set
 * of files it read, and a fault on the way arrives as assetc::Error, whose message names the file
 * and line.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "assettest_assets.h"
#include "tests/support/temp_dir.h"
#include "tools/assetc/assets.h"

namespace {

TEST(Build, GeneratedTablesHoldTheCompiledImagesBackToBack) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(&assettest::firstScreen);
  const auto* second = reinterpret_cast<const std::uint8_t*>(&assettest::secondScreen);
  // 80 x 25 cells of two bytes make 4000, and one pad byte of 253 follows, so the second image
  // starts 4001 bytes after the first.
  EXPECT_EQ(second - first, 4001);
  EXPECT_EQ(first[4000], 253);
  EXPECT_EQ(second[4000], 253);
  // From the shared base: '░' (176) in colour 4 at column 1, row 1.
  EXPECT_EQ(assettest::secondScreen.bytes[0], 176);
  EXPECT_EQ(assettest::secondScreen.bytes[1], 0x04);
  // Zero-based row 4 and column 9, which the rule messages call col 10 row 5. It is the cell where
  // the two screens differ, and the swap test below relies on that.
  EXPECT_EQ(assettest::firstScreen.bytes[2 * (4 * 80 + 9)], 'F');
  EXPECT_EQ(assettest::secondScreen.bytes[2 * (4 * 80 + 9)], 'S');
  EXPECT_EQ(assettest::secondScreen.bytes[2 * 1998 + 1], 0x0F);
  EXPECT_EQ(assettest::testFont.bytes[32 * 'A'], 0x41);
  EXPECT_EQ(assettest::testFont.bytes[32 * 'A' + 15], 0x81);
  // "KAVREN" repeated: offset 16 * 65 + 0 = 1040 = 6 * 173 + 2 -> 'V'.
  EXPECT_EQ(assettest::testFont.bytes[32 * 'A' + 16], 'V');
}

TEST(Build, ManifestReadsAndRefusesThroughItsRules) {
  assetc::Manifest m = assetc::ReadManifest(ASSETC_TEST_DATA "/assets.list");
  EXPECT_EQ(m.ns, "assettest");
  EXPECT_EQ(m.pad, 253);
  ASSERT_EQ(m.screens.size(), 2u);
  assetc::BuildResult r = assetc::Build(m);
  EXPECT_NE(r.header.find("extern const dos::ScreenImage& firstScreen;"), std::string::npos) << r.header;
  EXPECT_NE(r.header.find("extern const dos::FontImage testFont;"), std::string::npos) << r.header;
  // Every source read, the shared base and the rules included, for the depfile.
  EXPECT_EQ(r.read.size(), 6u);

  m.rules = {ASSETC_TEST_DATA "/catalogue.rules"};
  std::swap(m.screens[0].path, m.screens[1].path);
  try {
    assetc::Build(m);
    ADD_FAILURE() << "rules held with the screens swapped";
  } catch (const assetc::Error& e) {
    EXPECT_NE(std::string(e.what()).find("catalogue.rules:2: firstScreen col 10 row 5: expected 'F' (70)"),
              std::string::npos)
        << e.what();
  }
}

// A file the manifest lists and cannot be read, and what the manifest lacks,
// are refused at their line of the manifest.
TEST(Build, ManifestRefusalsNameTheirLine) {
  testsupport::TempDir dir;
  // Ends in the blank cells a screen must have, so that this source is accepted and the refusal
  // comes from the line under test.
  const std::string screen = dir.Write("s.screen", "fill 07\nattr 79 25 80 25 0F\n");
  std::filesystem::create_directory(dir.path / "art");
  // The expected text starts at the colon because the manifest's path is put before it. A missing
  // namespace has no line of its own and is reported at the last one, here 2.
  const struct {
    std::string manifest;
    std::string expected;
  } cases[] = {
      {"namespace t\nscreen one s.screen\nscreen two gone.screen\n",
       ":3: screen file " + (dir.path / "gone.screen").string() + " cannot be read: No such file or directory"},
      {"namespace t\nfont f gone.font\n",
       ":2: font file " + (dir.path / "gone.font").string() + " cannot be read: No such file or directory"},
      {"namespace t\nscreen one s.screen\nrules gone.rules\n",
       ":3: rules file " + (dir.path / "gone.rules").string() + " cannot be read: No such file or directory"},
      {"namespace t\nscreen one art\n", ":2: screen file " + (dir.path / "art").string() + " cannot be read: a folder, not a file"},
      {"pad 0\nscreen one s.screen\n", ":2: no namespace"},
  };
  for (const auto& c : cases) {
    const std::string list = dir.Write("m.list", c.manifest);
    try {
      assetc::Build(assetc::ReadManifest(list));
      ADD_FAILURE() << "accepted:\n" << c.manifest;
    } catch (const assetc::Error& e) {
      EXPECT_EQ(std::string(e.what()), list + c.expected);
    }
  }
}

}  // namespace
