// The two application forms and the files they write.
#include "appgen/tests/appgen_fixture.h"
#include "appgen/tests/application_files.h"
#include "appgen_assets.h"

namespace appgen_test {
namespace {

using namespace appgen_files;

using Keys = std::vector<std::uint8_t>;

Keys Text(const std::string& s) { return Keys(s.begin(), s.end()); }
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Keys kBackspace = {8};
const Keys kLeftKey = {0, kLeft};

// The answers of one application as typed, Enter after each; the files they
// make are in application_files.h.
using Typed = std::vector<Keys>;

// Mistakes mended with Backspace and Left, a cut answer, empty answers, a Tab,
// a Ctrl+J, an e acute (code 130), format characters.
const Typed artistKeys = {
    Text("Tallx") + kBackspace + Text("ow"),
    Text("TLX"),
    Text("Jon %s%n"),
    Text("Montr") + Keys{130} + Text("al"),
    Text("555"), Text("123"), Text("45678"),
    {}, {}, {},
    Text("a\tb"),
    {},
    Text("3 yearz") + kLeftKey + Text("s"),
    Text("ansi"),
    Text(std::string(40, 'x')),
    Text("line one") + Keys{10} + Text("line two"),
    Text("c2"),
    {},
};
const Typed distroKeys = {
    Text("Sysop"),
    Text("4"),
    Text("Bor") + kLeftKey + Text("ard %n"),
    Text("Turku/FI"),
    {}, {}, {},
    Text("555"), Text("999"), Text("0000"),
    Text("bbs@x"),
    Text("none"),
    Text("2 yrs"),
    Text("2 gig"),
    Text("28800"),
    Text("\t"),
    {},
    Text("bye"),
};
// Row 18 from column 45 as the form screens draw it.
const std::string kNameRowDots = "....... dot ...";

class FormTest : public AppgenTest {
 protected:
  void Answer(const Typed& typed) {
    for (const Keys& k : typed) {
      for (std::uint8_t c : k) Key(c);
      Key(kEnter);
    }
  }
  void Choose(int item) {
    for (int i = 1; i < item; ++i) Extended(kDown);
    Key(kEnter);
  }
  Font GroupFont() const {
    Font f{};
    std::copy(std::begin(appgen::appgenFont.bytes), std::end(appgen::appgenFont.bytes), f.begin());
    return f;
  }
  bool MenuShown() const { return Row(21, 22, 44) == "jump in as an  ansi guy" && Highlighted() == 1; }
};

TEST_F(FormTest, ArtistFileByteForByteAndCompleteAtThePrompt) {
  Stages({
      [&] { Choose(1); },
      [&] {  // the first field
        EXPECT_TRUE(Exists("kvrn_an.APP"));
        EXPECT_EQ(File("kvrn_an.APP"), "");
        EXPECT_EQ(PlaneFont(), GroupFont());
        EXPECT_EQ(pc.CharAt(9, 6), '[');
        EXPECT_EQ(pc.dac().Registers(), paletteAtStart);
        Answer(artistKeys);
      },
      [&] {  // the form's prompt
        EXPECT_EQ(File("kvrn_an.APP"), kArtistFile);
        EXPECT_EQ(Row(18, 45, 59), "kvrn_an dot app");
        EXPECT_EQ(pc.AttrAt(45, 18), 0x08);
        EXPECT_EQ(pc.AttrAt(57, 18), 0x08);
        EXPECT_EQ(Row(24, 13, 47), "         [press any key tO cOntiue]");
        EXPECT_EQ(pc.AttrAt(22, 24), 0x0F);
        EXPECT_EQ(Row(6, 10, 15), "Tallow");
        EXPECT_EQ(pc.AttrAt(10, 6), 0x07);
        Key(' ');
      },
      [&] {  // the thank-you page
        EXPECT_EQ(PlaneFont(), fontAtStart);
        EXPECT_EQ(Row(24, 13, 47), "         [press any key tO cOntiue]");
        Key(' ');
      },
      [&] { EXPECT_TRUE(MenuShown()); },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(stageDone, 5u);
  EXPECT_EQ(File("kvrn_an.APP"), kArtistFile);
  EXPECT_FALSE(Exists("kvrn_ds.APP"));
}

TEST_F(FormTest, DistroFileClosedOnlyAfterTheThankYouPage) {
  Stages({
      [&] { Choose(2); },
      [&] {
        EXPECT_EQ(File("kvrn_ds.APP"), "");
        Answer(distroKeys);
      },
      [&] {
        EXPECT_EQ(Row(18, 45, 59), "kvrn_ds dot app");
        EXPECT_EQ(File("kvrn_ds.APP"), kDistroFile) << "every answer on disk before the name is shown";
        EXPECT_TRUE(HeldOpen("kvrn_ds.APP"));
        Key(' ');
      },
      [&] {
        EXPECT_TRUE(HeldOpen("kvrn_ds.APP")) << "still open on the thank-you page";
        Key(' ');
      },
      [&] {
        EXPECT_FALSE(HeldOpen("kvrn_ds.APP"));
        EXPECT_TRUE(MenuShown());
      },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(stageDone, 5u);
  EXPECT_EQ(File("kvrn_ds.APP"), kDistroFile);
  EXPECT_FALSE(Exists("kvrn_an.APP"));
}

// A host that hands files on (the web page's download) hears of each form's
// file once: the artist's when its name is shown, the distro's once its
// thank-you page has gone; never of the backup of an earlier application.
TEST_F(FormTest, EachFinishedFileHandedOnOnceItsBackupNever) {
  std::ofstream(dir / "kvrn_an.APP", std::ios::binary) << "an earlier application\r\n";
  const std::string artist = (dir / "kvrn_an.APP").string();
  const std::string distro = (dir / "kvrn_ds.APP").string();
  using Paths = std::vector<std::string>;
  Stages({
      [&] { Choose(1); },
      [&] {
        EXPECT_EQ(host.filesWritten, Paths{});
        Answer(artistKeys);
      },
      [&] {
        EXPECT_EQ(host.filesWritten, Paths{artist}) << "with its name on the form";
        Key(' ');
        Key(' ');
      },
      [&] { Choose(2); },
      [&] { Answer(distroKeys); },
      [&] {
        EXPECT_EQ(host.filesWritten, Paths{artist}) << "the distro file is still open";
        Key(' ');
        Key(' ');
      },
      [&] { EXPECT_TRUE(MenuShown()); },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(stageDone, 7u);
  EXPECT_EQ(host.filesWritten, (Paths{artist, distro}));
  EXPECT_EQ(File("kvrn_an.BAK"), "an earlier application\r\n");
}

TEST_F(FormTest, RedirectedFileNameGoesToStandardOutput) {
  host.stdoutIsScreen = false;
  Stages({
      [&] { Choose(1); },
      [&] { Answer(artistKeys); },
      [&] {
        EXPECT_EQ(Row(18, 45, 59), kNameRowDots);
        Key(' ');
        Key(' ');
        Extended(kUp);
        Key(kEnter);
      },
  });
  EXPECT_EQ(Run(), 0);
  const std::size_t name = host.stdoutBytes.find("kvrn_anapp");
  ASSERT_NE(name, std::string::npos);
  EXPECT_LT(host.stdoutBytes.find("PAiNTS"), name);
  EXPECT_GT(host.stdoutBytes.find("SPARKY"), name);
}

// A cursor key at the form's prompt: its 0 ends the form screen and its second
// code answers the thank-you page, which fades in and straight out again.
TEST_F(FormTest, CursorKeyAtThePromptAnswersTheThankYouPage) {
  std::size_t atPrompt = 0;
  Stages({
      [&] { Choose(1); },
      [&] { Answer(artistKeys); },
      [&] {
        atPrompt = host.delays.size();
        Extended(kDown);
      },
      [&] { EXPECT_TRUE(MenuShown()); },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(stageDone, 4u);
  // Out, in, out (thank-you page), in (menu): no key wait between.
  std::vector<unsigned> fades;
  for (int f = 0; f < 2; ++f) {
    fades.insert(fades.end(), 62, 5);
    fades.insert(fades.end(), 63, 5);
    fades.push_back(1);
  }
  EXPECT_EQ(std::vector<unsigned>(host.delays.begin() + atPrompt, host.delays.end()), fades);
}

// The 18 places both forms ask, in the order asked: width, column, row.
struct Place {
  int width, column, row;
};
constexpr Place kPlaces[18] = {
    {31, 10, 6},  {3, 10, 8},   {31, 10, 10}, {31, 10, 12}, {4, 10, 14},  {4, 14, 14},
    {5, 18, 14},  {4, 10, 16},  {4, 14, 16},  {5, 18, 16},  {31, 10, 18}, {34, 45, 6},
    {34, 45, 8},  {34, 45, 10}, {34, 45, 12}, {34, 45, 14}, {34, 45, 15}, {34, 45, 16},
};

// While each field waits for its line, its two marks are the only ones on the
// screen: the previous field's are gone, shared telephone cells included.
TEST_F(FormTest, EachFieldIsMarkedAtItsPlaceInTurn) {
  for (int item : {1, 2}) {
    SCOPED_TRACE(item == 1 ? "artist" : "distro");
    machine::Machine fresh;
    headless::HeadlessHost h{fresh};
    h.workingDirectory = dir.string();
    int field = -1;  // -1: the menu
    h.onKeyWanted = [&] {
      if (field < 0) {
        if (item == 2) fresh.keyboard().PushExtended(kDown);
        fresh.keyboard().Push(kEnter);
      } else if (field < 18) {
        const Place& p = kPlaces[field];
        SCOPED_TRACE(testing::Message() << "field " << field + 1);
        std::vector<std::pair<int, int>> opening, closing;
        for (int r = 1; r <= 25; ++r)
          for (int c = 1; c <= 80; ++c) {
            if (fresh.CharAt(c, r) == '[') opening.push_back({c, r});
            if (fresh.CharAt(c, r) == ']') closing.push_back({c, r});
          }
        EXPECT_EQ(opening, (std::vector<std::pair<int, int>>{{p.column - 1, p.row}}));
        EXPECT_EQ(closing, (std::vector<std::pair<int, int>>{{p.column + p.width - 1, p.row}}));
        EXPECT_EQ(fresh.CursorColumn(), p.column - 1);
        EXPECT_EQ(fresh.CursorRow(), p.row - 1);
        fresh.keyboard().Push(kEnter);
      }
      ++field;
    };
    EXPECT_THROW(dos::RunProgram(fresh, h, appgen::StartupSequence), headless::NoMoreKeys);
    EXPECT_EQ(field, 19);  // 18 fields, then the form's prompt
  }
}

TEST_F(FormTest, RerunReplacesItsFileAndLeavesTheOtherAlone) {
  Typed shortArtist(18);
  shortArtist[0] = Text("again");
  std::string distroMeanwhile;
  Stages({
      [&] { Choose(1); },
      [&] { Answer(artistKeys); Key(' '); Key(' '); },
      [&] { Choose(2); },
      [&] { Answer(distroKeys); Key(' '); Key(' '); },
      [&] { Choose(1); },
      [&] { Answer(shortArtist); Key(' '); Key(' '); },
      [&] { EXPECT_TRUE(MenuShown()); },
  });
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(stageDone, 7u);
  EXPECT_EQ(File("kvrn_an.APP"), kArtistAgainFile);
  EXPECT_EQ(File("kvrn_ds.APP"), kDistroFile);
}

}  // namespace
}  // namespace appgen_test
