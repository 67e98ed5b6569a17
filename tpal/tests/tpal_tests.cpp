/*
 * Checks the driver's core: init and shutdown, the guard that refuses calls, the fades, and the
 * font plane. Driver calls run inside Exec on an emulated machine, and the tests then compare the
 * port log, recorded delays, DAC registers, plane 2 and captured output. Init saves the font and
 * palette, the other calls change what is shown, and DoneTPALDriver puts the saved copies back, so
 * the order of calls within a run matters. Exact register sequences and delay lists are expected,
 * which means a harmless-looking reordering in the driver can fail here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dos/tests/fixture.h"
#include "tpal/tests/dac_log.h"
#include "tpal/tpal.h"

namespace {
using namespace tpal;
// Compared with the whole captured output, so it must equal TPALReady's text exactly, and a
// message printed twice also fails.
const std::string kMessage = "\nYou must call 'InitTPALDriver' to use these routines!\n\a";

// Kept apart from ::testing::Test so that a test can build further rigs in a loop and give each
// case its own machine and log.
struct TpalRig : ProgramFixture {
  TpalRig() {
    host.stdoutIsScreen = false;  // the driver's message is easiest to read redirected
    pc.portLog().Start();
  }
  // Call it after InitTPALDriver, which overwrites the working palette with what it reads from the
  // DAC.
  void SetWorkPalette(std::uint8_t (*value)(int)) {
    for (int i = 0; i < 768; ++i) workPalette.bytes[i] = value(i);
  }
  // Reads the plane directly and not through the A000h window, so it works whether or not
  // OpenFontPlane has been called.
  std::vector<std::uint8_t> Plane2() const {
    std::vector<std::uint8_t> v(8192);
    for (int i = 0; i < 8192; ++i) v[i] = pc.planes().Read(2, i);
    return v;
  }
};

struct Tpal : TpalRig, ::testing::Test {};

// Different seeds differ in every byte, so two test fonts cannot be confused: with seed 1 the
// first bytes are 1, 32, 63.
dos::FontImage Font(std::uint8_t seed) {
  dos::FontImage f;
  for (int i = 0; i < 8192; ++i) f.bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return f;
}

// Levels 63 down to 1 take 63 waits of 5 ms, the repeat of level 1 waits 1 ms, and the final
// palette has no wait: 63 * 5 + 1 = 316.
TEST_F(Tpal, FadeInAtFiveIs65WritesAnd316Milliseconds) {
  Exec([&] {
    InitTPALDriver();
    pc.portLog().Clear();
    SetWorkPalette([](int i) { return static_cast<std::uint8_t>(i % 64); });
    EXPECT_EQ(FadeIn(5), 0);
  });
  const auto writes = DacWrites(pc.portLog().Accesses());
  ASSERT_EQ(writes.size(), 65u);
  for (std::size_t k = 0; k < 65; ++k) {
    // Write 0 is level 63, write 62 is level 1, write 63 repeats level 1, and write 64 is the
    // palette with nothing taken off.
    const int level = k < 63 ? 63 - static_cast<int>(k) : (k == 63 ? 1 : 0);
    // A plain maximum is enough for bytes below 64: the driver's unsigned 10 - 63 wraps to 203,
    // which is 128 or more and so is shown as 0.
    for (int i = 0; i < 768; ++i) ASSERT_EQ(writes[k][i], std::max(i % 64 - level, 0)) << "write " << k << " byte " << i;
  }
  EXPECT_EQ(writes.front(), DacWrite{}) << "first step all black";
  std::vector<unsigned> expected(63, 5);
  expected.push_back(1);
  EXPECT_EQ(host.delays, expected);
  EXPECT_EQ(host.TotalDelayMs(), 316u);
}

// A delay of zero still goes through dos::delay at each level, and the repeated step keeps its
// fixed 1 ms.
TEST_F(Tpal, FadeInAtZeroWaits64TimesAndOneMillisecondInAll) {
  Exec([] {
    InitTPALDriver();
    FadeIn(0);
  });
  std::vector<unsigned> expected(63, 0);
  expected.push_back(1);
  EXPECT_EQ(host.delays, expected);
  EXPECT_EQ(host.TotalDelayMs(), 1u);
}

// Level 63 is replaced by BlankPalette, which is not followed by a wait: 63 writes but 62 waits,
// 62 * 5 = 310 ms.
TEST_F(Tpal, FadeOutAtFiveIs62DarkenedWritesThenBlack) {
  Exec([&] {
    InitTPALDriver();
    pc.portLog().Clear();
    SetWorkPalette([](int i) { return static_cast<std::uint8_t>(63 - i % 64); });
    EXPECT_EQ(FadeOut(5), 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(workPalette.bytes[i], 63 - i % 64) << "working palette untouched";
  });
  const auto writes = DacWrites(pc.portLog().Accesses());
  ASSERT_EQ(writes.size(), 63u);
  for (int k = 0; k < 62; ++k)
    for (int i = 0; i < 768; ++i) ASSERT_EQ(writes[k][i], std::max(63 - i % 64 - (k + 1), 0)) << k << "," << i;
  // The last darkened write still shows 63 - 62 = 1 for the brightest bytes, so this black write
  // is a separate step.
  EXPECT_EQ(writes.back(), DacWrite{});
  EXPECT_EQ(host.delays, std::vector<unsigned>(62, 5));
  EXPECT_EQ(host.TotalDelayMs(), 310u);
}

// The fades treat high bytes differently: fading in subtracts from the unsigned byte, fading out
// from the signed one. Bytes 0 and 767 are used so that both ends of the palette are covered.
TEST_F(Tpal, BytesOf128AndAboveFollowEachFadesOwnRule) {
  Exec([&] {
    InitTPALDriver();
    workPalette.bytes[0] = 150;
    workPalette.bytes[767] = 200;
    pc.portLog().Clear();
    FadeIn(0);
    const auto in = DacWrites(pc.portLog().Accesses());
    // Level n of a fade in is write 63 - n, so this is write 33: 150 - 30 = 120, below 128 and
    // therefore visible.
    EXPECT_EQ(in[63 - 30][0], 120);  // the step at level 30
    EXPECT_EQ(in[63 - 30][767], 0);  // 170 counts as negative
    pc.portLog().Clear();
    FadeOut(0);
    const auto out = DacWrites(pc.portLog().Accesses());
    // Level n of a fade out is write n - 1. 150 read as signed is -106, so it is black at this
    // level.
    EXPECT_EQ(out[30 - 1][0], 0);  // -106 - 30
    EXPECT_EQ(out[30 - 1][767], 0);
  });
}

// RestoreFont and DoneTPALDriver call LoadFont, which has a guard of its own. Their own check has
// to return first, or the message would appear twice.
TEST_F(Tpal, GuardedCallsBeforeInitPrintOnceAndTouchNothing) {
  const dos::FontImage font = Font(1);
  // All entries take the font so that one function pointer type fits them; most ignore it.
  struct Case { const char* name; std::int16_t (*call)(const dos::FontImage&); } cases[] = {
      {"SetPalette", [](const dos::FontImage&) { return SetPalette(); }},
      {"BlankPalette", [](const dos::FontImage&) { return BlankPalette(); }},
      {"FadeIn", [](const dos::FontImage&) { return FadeIn(5); }},
      {"FadeOut", [](const dos::FontImage&) { return FadeOut(5); }},
      {"LoadFont", [](const dos::FontImage& f) { return LoadFont(f); }},
      {"RestoreFont", [](const dos::FontImage&) { return RestoreFont(); }},
      {"DoneTPALDriver", [](const dos::FontImage&) { return DoneTPALDriver(); }},
  };
  for (const auto& c : cases) {
    TpalRig t;
    const auto dacBefore = t.pc.dac().Registers();
    const auto fontBefore = t.Plane2();
    // Starts at 0, the success value, so a call that never ran cannot pass for a refusal.
    std::int16_t result = 0;
    t.Exec([&] { result = c.call(font); });
    EXPECT_EQ(result, 1) << c.name;
    EXPECT_EQ(t.host.stdoutBytes, kMessage) << c.name;
    EXPECT_FALSE(TouchesVga(t.pc.portLog().Accesses())) << c.name;
    EXPECT_EQ(t.pc.dac().Registers(), dacBefore) << c.name;
    EXPECT_EQ(t.Plane2(), fontBefore) << c.name;
    EXPECT_TRUE(t.host.delays.empty()) << c.name;
  }
}

// TPALReady tests display, then mode, then readiness, and only the last prints. Displays 07h, 0Bh
// and 01h fail the first test, so Init does nothing either. Modes from 04h up fail the second even
// when the driver is ready; 83h counts as such, although its low bits are mode 3.
TEST_F(Tpal, NoColourVgaOrNoTextModeRefusesSilently) {
  // init: InitTPALDriver called first; without it, the display and the mode are
  // tested before readiness, so no message either.
  struct Case { std::uint8_t display, mode; bool init, ready; } cases[] = {
      {0x07, 0x03, true, false}, {0x0B, 0x03, true, false}, {0x01, 0x03, true, false}, {0x08, 0x07, true, true},
      {0x08, 0x13, true, true},  {0x08, 0x83, true, true},  {0x0C, 0x04, true, true},   {0x08, 0x07, false, false},
      {0x08, 0x13, false, false},
  };
  for (const auto& c : cases) {
    TpalRig t;
    t.pc.SetDisplayCode(c.display);
    std::int16_t result = 0, loaded = 0;
    t.Exec([&] {
      if (c.init) InitTPALDriver();  // works on any colour VGA whatever the mode
      // Set after Init, which does not look at the mode, so the driver can be ready and still
      // refuse.
      t.pc.SetVideoMode(c.mode);
      result = FadeIn(5);
      loaded = LoadFont(Font(3));
    });
    EXPECT_EQ(driverReady, c.ready ? 1 : 0) << int(c.display) << "/" << int(c.mode);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(t.host.stdoutBytes, "") << int(c.display) << "/" << int(c.mode);
    // Looks for complete palette writes, not for any VGA access, because a successful Init touches
    // the ports itself.
    EXPECT_TRUE(DacWrites(t.pc.portLog().Accesses()).empty());
  }
  // Display code 0Ch is accepted just as 08h is; in the table above it was the mode that caused
  // the refusal.
  TpalRig mcga;
  mcga.pc.SetDisplayCode(0x0C);
  mcga.Exec([] {
    InitTPALDriver();
    EXPECT_EQ(TPALReady(), 0);
  });
}

TEST_F(Tpal, InitReadsDacFromZeroWithWriteIndexOneAndSavesFont) {
  std::array<std::uint8_t, 768> p;
  // Values stay in 0-63, which a DAC register can hold, so they read back unchanged.
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>((i * 5) % 64);
  pc.LoadDac(p);
  const auto font = Plane2();
  Exec([] { InitTPALDriver(); });
  ASSERT_GE(pc.portLog().Accesses().size(), 2u);
  // The read index must be set to 0 first and the write index to 1 second, as the very first port
  // accesses. The palette must still be read from register 0.
  EXPECT_EQ(pc.portLog().Accesses()[0], (machine::PortAccess{machine::PortAccess::kOut, 0x3C7, 0}));
  EXPECT_EQ(pc.portLog().Accesses()[1], (machine::PortAccess{machine::PortAccess::kOut, 0x3C8, 1}));
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(workPalette.bytes[i], p[i]);
    ASSERT_EQ(savedPalette.bytes[i], p[i]);
  }
  EXPECT_EQ(std::vector<std::uint8_t>(savedFont.bytes, savedFont.bytes + 8192), font);
  EXPECT_EQ(driverReady, 1);
}

TEST_F(Tpal, FontPlaneRegisterSequences) {
  using machine::PortAccess;
  Exec([] { LoadFont(Font(0)); });  // refused: no port traffic at all
  EXPECT_TRUE(pc.portLog().Accesses().empty());
  Exec([&] {
    InitTPALDriver();
    pc.portLog().Clear();
    LoadFont(Font(0));
  });
  // Each word carries the register index in its low byte and the value in its high byte: 0402h
  // sets register 2 to 4. The first five open the font plane and the last five close it; copying
  // the font adds no port access between them.
  const std::vector<PortAccess> expected = {
      {PortAccess::kOutWord, 0x3C4, 0x0402}, {PortAccess::kOutWord, 0x3C4, 0x0704},
      {PortAccess::kOutWord, 0x3CE, 0x0204}, {PortAccess::kOutWord, 0x3CE, 0x0005},
      {PortAccess::kOutWord, 0x3CE, 0x0406}, {PortAccess::kOutWord, 0x3CE, 0x0104},
      {PortAccess::kOutWord, 0x3CE, 0x0E06}, {PortAccess::kOutWord, 0x3CE, 0x1005},
      {PortAccess::kOutWord, 0x3C4, 0x0302}, {PortAccess::kOutWord, 0x3C4, 0x0304}};
  EXPECT_EQ(pc.portLog().Accesses(), expected);
  const dos::FontImage f = Font(0);
  EXPECT_EQ(Plane2(), std::vector<std::uint8_t>(f.bytes, f.bytes + 8192));
  pc.MemWrite(0xB8000, 'Q');
  EXPECT_EQ(pc.CharAt(1, 1), 'Q') << "text memory reachable again";
}

// A second Init while ready must return early. Otherwise it would save Font(7) and the black
// palette as the originals, and Done could no longer restore the machine.
TEST_F(Tpal, SecondInitChangesNothingInitDoneInitSavesAfresh) {
  const auto original = Plane2();
  const auto originalDac = pc.dac().Registers();
  Exec([&] {
    InitTPALDriver();
    LoadFont(Font(7));
    BlankPalette();
    InitTPALDriver();
    EXPECT_EQ(std::vector<std::uint8_t>(savedFont.bytes, savedFont.bytes + 8192), original);
    // Spot check on the red byte of register 7, taken after BlankPalette has cleared the DAC.
    EXPECT_EQ(savedPalette.bytes[3 * 7], originalDac[3 * 7]);
    EXPECT_EQ(DoneTPALDriver(), 0);
    EXPECT_EQ(Plane2(), original);
    EXPECT_EQ(pc.dac().Registers(), originalDac);
    LoadFont(Font(9));  // refused again, with the message
    EXPECT_EQ(DoneTPALDriver(), 1);
    EXPECT_EQ(host.stdoutBytes, "");  // still buffered
  });
  // One message from LoadFont and one from the second Done, both refused because the first Done
  // cleared driverReady.
  EXPECT_EQ(host.stdoutBytes, kMessage + kMessage);
  Exec([&] {
    InitTPALDriver();
    LoadFont(Font(4));
    pc.LoadDac({});
    DoneTPALDriver();
    InitTPALDriver();  // saves what is there now: the restored font
    EXPECT_EQ(std::vector<std::uint8_t>(savedFont.bytes, savedFont.bytes + 8192), original);
  });
}

TEST_F(Tpal, DoneWritesFontBeforeSavedPaletteNotWorkingPalette) {
  Exec([&] {
    InitTPALDriver();
    LoadFont(Font(5));
    // Makes the working palette differ from the saved one, and the fade then shows it, so Done has
    // to undo a visible change.
    workPalette.bytes[0] = 33;
    FadeIn(0);
    pc.portLog().Clear();
    EXPECT_EQ(DoneTPALDriver(), 0);
  });
  // The log size stands for "no DAC index seen yet", so the first match is kept while
  // lastPlaneClose moves on to the last one.
  std::size_t lastPlaneClose = 0, firstDacIndex = pc.portLog().Accesses().size();
  for (std::size_t i = 0; i < pc.portLog().Accesses().size(); ++i) {
    if (pc.portLog().Accesses()[i].port == 0x3C4 && pc.portLog().Accesses()[i].value == 0x0304) lastPlaneClose = i;
    // 0304h to the sequencer is the final word of CloseFontPlane, so it marks the point where the
    // font copy is finished.
    if (pc.portLog().Accesses()[i].port == 0x3C8 && firstDacIndex == pc.portLog().Accesses().size()) firstDacIndex = i;
  }
  EXPECT_GT(lastPlaneClose, 0u);
  EXPECT_LT(lastPlaneClose, firstDacIndex) << "font first, then palette";
  const auto writes = DacWrites(pc.portLog().Accesses());
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0][0], 0) << "saved palette, not the working one";
  EXPECT_EQ(workPalette.bytes[0], 33) << "working palette kept";
  EXPECT_EQ(driverReady, 0);
}

// BlankPalette changes the DAC alone, while SetPalette sends the saved palette and also copies it
// over the working one, so the 60 stored in byte 5 is discarded.
TEST_F(Tpal, SetPaletteAndBlankPalette) {
  Exec([&] {
    InitTPALDriver();
    workPalette.bytes[5] = 60;
    EXPECT_EQ(BlankPalette(), 0);
    EXPECT_EQ(pc.dac().Registers(), (std::array<std::uint8_t, 768>{}));
    EXPECT_EQ(SetPalette(), 0);
    EXPECT_EQ(std::memcmp(workPalette.bytes, savedPalette.bytes, 768), 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(pc.dac().Registers()[i], savedPalette.bytes[i]);
  });
}

}  // namespace
