/*
 * Checks the code page table both ways: toUnicode is indexed by code, and fromUnicode gives the
 * code back, or -1 for a character the page lacks.
 */
#include <gtest/gtest.h>

#include <set>

#include "render/cp437.h"

namespace {

TEST(Cp437, EveryCodeRoundTripsThroughItsCodePoint) {
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(cp437::fromUnicode(cp437::toUnicode[c]), c) << "code " << c;
    // insert reports false for a code point already seen; two codes sharing one could not both be
    // found again from it.
    EXPECT_TRUE(seen.insert(cp437::toUnicode[c]).second) << "code " << c << " shares its code point";
  }
}

TEST(Cp437, KnownCodePoints) {
  const struct {
    int code;
    char32_t unicode;
  } known[] = {
      {0, 0x0000},   {1, 0x263A},   {32, 0x0020},  {65, 0x0041},  {127, 0x2302},
      {130, 0x00E9}, {176, 0x2591}, {196, 0x2500}, {219, 0x2588}, {249, 0x2219},
      {250, 0x00B7}, {255, 0x00A0},
  };
  for (const auto& k : known) {
    EXPECT_EQ(cp437::toUnicode[k.code], k.unicode) << "code " << k.code;
    EXPECT_EQ(cp437::fromUnicode(k.unicode), k.code) << "code " << k.code;
  }
  EXPECT_EQ(cp437::fromUnicode(0x20AC), -1);  // euro sign: not in the code page
  EXPECT_EQ(cp437::fromUnicode(0x0009), -1);  // a tab is no glyph
}

}  // namespace
