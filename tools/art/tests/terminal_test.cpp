// Each ANSI file of the pack as a terminal shows it when it is `cat` through
// `iconv -f CP437`: Debian's iconv turns the code page into UTF-8 and libvterm,
// a terminal emulator no one here wrote, takes it with the wrap rule of xterm
// and its kind (after column 80 the cursor waits there until the next
// character comes). Every cell must be the source's, a blank's foreground too,
// in colours the file names (none left to the terminal's defaults); the one
// cell the file leaves out, the last, must be the blank in 0Fh a reader gives it.
//
// The terminal shows the text of the SAUCE record after the picture, as it
// does for every ANSI file that has one; what is compared is the picture
// before the end-of-file byte 1Ah, where DOS's TYPE stops too.
#include <vterm.h>

#include <cstdio>

#include "render/cp437.h"
#include "tools/art/tests/pack_fixture.h"

namespace art::test {
namespace {

// ANSI colour numbers (red bit 0) as the text mode's (blue bit 0).
constexpr int kTextColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Iconv(const std::string& file) {
  std::string out;
  FILE* p = ::popen(("iconv -f CP437 -t UTF-8 '" + file + "'").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (::pclose(p) != 0) return "";
  return out;
}

// The cell as "char fg bg" in the text mode's terms, or why it cannot be one.
std::string Describe(int ch, int attr) {
  char s[48];
  std::snprintf(s, sizeof s, "%d in %02X", ch, attr);
  return s;
}

class TerminalTest : public PackTest {};

TEST_F(TerminalTest, EveryAnsiFileShowsItsScreenInATerminal) {
  for (const auto& s : catalogue().screens) {
    const std::string file = Path(s.program + "/" + Stem(s.source) + ".ans");
    SCOPED_TRACE(file);
    const std::string utf8 = Iconv(file);
    ASSERT_FALSE(utf8.empty()) << "iconv -f CP437 gave nothing";
    const std::size_t eof = utf8.find('\x1A');
    ASSERT_NE(eof, std::string::npos);
    const assetc::Screen source = assetc::ReadScreenFile(s.source);

    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, utf8.data(), eof);
    vterm_screen_flush_damage(screen);
    int faults = 0;
    for (int n = 0; n < 2000 && faults < 5; ++n) {
      VTermScreenCell c;
      ASSERT_TRUE(vterm_screen_get_cell(screen, VTermPos{n / 80, n % 80}, &c));
      const int ch = source[2 * n], attr = source[2 * n + 1];
      std::string got;
      if (c.chars[0] == 0) {
        // Never written (the last cell only, which would scroll): blank in
        // the terminal's own colours.
        got = n == 1999 && VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? Describe(32, 0x0F) : "a cell never written";
      } else if (VTERM_COLOR_IS_DEFAULT_FG(&c.fg) || VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) {
        // The terminal's default colours are its own (white on black, black
        // on white in a light theme), not the card's.
        got = "a colour left to the terminal's default";
      } else {
        const int fg = VTERM_COLOR_IS_INDEXED(&c.fg) ? c.fg.indexed.idx : 99;
        const int bg = VTERM_COLOR_IS_INDEXED(&c.bg) ? c.bg.indexed.idx : 99;
        if (fg > 7 || bg > 7 || c.attrs.reverse || c.chars[1]) {
          got = "a colour or attribute outside the sixteen";
        } else {
          int code = -1;
          for (int k = 0; k < 256; ++k)
            if (cp437::toUnicode[k] == c.chars[0]) code = k;
          got = Describe(code, kTextColour[bg] << 4 | kTextColour[fg] | (c.attrs.bold ? 8 : 0));
        }
      }
      if (got != Describe(ch, attr)) {
        ADD_FAILURE() << "col " << n % 80 + 1 << " row " << n / 80 + 1 << ": the terminal shows " << got
                      << ", the screen holds " << Describe(ch, attr);
        ++faults;
      }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
    EXPECT_LT(cursor.row, 25);
    vterm_free(vt);
  }
}

}  // namespace
}  // namespace art::test
