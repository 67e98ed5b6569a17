// ANSI-BBS input, read as ANSI.SYS shows it: bytes are drawn at the cursor in
// the current colours and it moves on, wrapping from column 80 to the next
// row at once; CR, LF and TAB move it; 1Ah ends the text (a SAUCE record may
// follow). Of the control sequences ESC [ params final it takes H f A B C D
// (cursor), s u (save, restore), J K (erase, in the current colours), m (SGR)
// and the mode sets h l, which change nothing on the screen except turning
// the wrap off (?7l, =7l), which is refused. Every other sequence, and every
// SGR number it does not know, is refused with the cursor's column and row:
// skipping it would bring in a different picture than the file's author saw.
//
// SGR: 0 resets to light grey on black, 1 makes the foreground bright, 5
// blinks (with iCE colours the same bit 7 shows a bright background), 7
// swaps the foreground and background colours, 8 conceals (the foreground
// takes the background's colour, not bright, so nothing shows), 30-37 and
// 40-47 set the colours, and 22, 25, 27, 28, 39, 49 undo 1, 5, 7, 8 and the
// colours.

#include <algorithm>

#include "tools/assetc/art.h"
#include "tools/assetc/detail.h"

namespace assetc {

namespace {

constexpr int kVgaColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI number to text-mode colour
constexpr const char* kNotTaken = " is not a sequence this takes (H f A B C D s u J K m, and the modes h l)";
constexpr const char* kTakenSgr = "0, 1, 5, 7, 8, 22, 25, 27, 28, 30-37, 39, 40-47 and 49";

class Viewer {
 public:
  explicit Viewer(const std::string& name) : name_(name) {
    for (int n = 0; n < 2000; ++n) {
      s_[2 * n] = 32;
      s_[2 * n + 1] = 0x0F;
    }
  }

  void Read(const Bytes& d) {
    for (std::size_t i = 0; i < d.size(); ++i) {
      const std::uint8_t b = d[i];
      if (b == 0x1A) break;
      if (b == '\r') {
        col_ = 0;
      } else if (b == '\n') {
        row_ = std::min(row_ + 1, 100);  // far enough below the screen to refuse a drawing
      } else if (b == '\t') {
        col_ = std::min(79, (col_ / 8 + 1) * 8);
      } else if (b == 0x1B) {
        i = Escape(d, i);
      } else {
        Put(b);
      }
    }
  }

  const Screen& screen() const { return s_; }

 private:
  [[noreturn]] void Refuse(const std::string& what) const {
    throw Error(name_ + ": col " + std::to_string(col_ + 1) + " row " + std::to_string(row_ + 1) + ": " + what);
  }

  int Attr() const {
    int fg = fg_, bg = bg_;
    if (reverse_) std::swap(fg, bg);
    if (concealed_) return (bg | (blink_ ? 8 : 0)) << 4 | bg;
    fg |= bold_ ? 8 : 0;
    bg |= blink_ ? 8 : 0;  // bit 7: blink, or a bright background in iCE colours
    return bg << 4 | fg;
  }

  void Put(std::uint8_t ch) {
    if (row_ >= 25)
      throw Error(name_ + ": col " + std::to_string(col_ + 1) + " row " + std::to_string(row_ + 1) +
                  ": draws below row 25 (character " + std::to_string(ch) + ")");
    s_[2 * (row_ * 80 + col_)] = ch;
    s_[2 * (row_ * 80 + col_) + 1] = static_cast<std::uint8_t>(Attr());
    if (++col_ == 80) {
      col_ = 0;
      row_ = std::min(row_ + 1, 100);
    }
  }

  void Clear(int from, int to) {  // cells [from, to) blank in the current colours
    for (int n = std::max(0, from); n < std::min(2000, to); ++n) {
      s_[2 * n] = 32;
      s_[2 * n + 1] = static_cast<std::uint8_t>(Attr());
    }
  }

  // ESC at d[i]; returns the index of the sequence's last byte.
  std::size_t Escape(const Bytes& d, std::size_t i) {
    if (i + 1 >= d.size() || d[i + 1] != '[')
      Refuse(i + 1 >= d.size() ? "the file ends in an ESC"
                               : "ESC followed by " + detail::DescribeChar(d[i + 1]) +
                                     ", not '[': only ESC [ sequences are taken");
    std::vector<int> p;
    int value = -1;
    char marker = 0;  // a private parameter byte: ESC [ ? 7 h
    std::size_t k = i + 2;
    if (k < d.size() && d[k] >= 0x3C && d[k] <= 0x3F) marker = static_cast<char>(d[k++]);
    for (; k < d.size(); ++k) {
      const std::uint8_t b = d[k];
      if (b >= '0' && b <= '9') {
        value = std::min(9999, (value < 0 ? 0 : value * 10) + (b - '0'));
      } else if (b == ';') {
        p.push_back(value);
        value = -1;
      } else if (b >= 0x40 && b <= 0x7E) {
        break;
      } else {
        Refuse("an ESC [ sequence holds " + detail::DescribeChar(b) + " before its final letter");
      }
    }
    if (k >= d.size()) Refuse("an ESC [ sequence is cut off by the end of the file");
    p.push_back(value);
    Do(static_cast<char>(d[k]), marker, p);
    return k;
  }

  static int Arg(const std::vector<int>& p, std::size_t k, int fallback) {
    return k < p.size() && p[k] >= 0 ? p[k] : fallback;
  }

  static std::string Spell(char final, char marker, const std::vector<int>& p) {
    std::string s = "ESC [";
    if (marker) s += marker;
    for (std::size_t k = 0; k < p.size(); ++k) s += (k ? ";" : "") + (p[k] >= 0 ? std::to_string(p[k]) : "");
    return s + final;
  }

  void Do(char final, char marker, const std::vector<int>& p) {
    if (final == 'h' || final == 'l') {
      // Modes: the cursor's look, the wrap (on already), iCE colours; none draws.
      if (final == 'l' && (marker == '?' || marker == '=') && Arg(p, 0, 0) == 7)
        Refuse(Spell(final, marker, p) + " turns the wrap at column 80 off, which is not taken");
      return;
    }
    if (marker) Refuse(Spell(final, marker, p) + kNotTaken);
    const int n = std::max(1, Arg(p, 0, 1));
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::clamp(Arg(p, 0, 1), 1, 25) - 1;
        col_ = std::clamp(Arg(p, 1, 1), 1, 80) - 1;
        break;
      case 'A': row_ = std::max(0, std::min(row_, 24) - n); break;
      case 'B': row_ = std::min(24, row_ + n); break;
      case 'C': col_ = std::min(79, col_ + n); break;
      case 'D': col_ = std::max(0, col_ - n); break;
      case 's': saved_ = {col_, row_}; break;
      case 'u': col_ = saved_.first; row_ = saved_.second; break;
      case 'J': {
        const int at = std::min(row_, 25) * 80 + col_;
        switch (Arg(p, 0, 0)) {
          case 0: Clear(at, 2000); break;
          case 1: Clear(0, at + 1); break;
          case 2: Clear(0, 2000); col_ = row_ = 0; break;  // ANSI.SYS homes the cursor too
          default: Refuse(Spell(final, marker, p) + " is not an erase this takes (0, 1 or 2)");
        }
        break;
      }
      case 'K': {
        if (row_ >= 25) break;
        const int start = row_ * 80;
        switch (Arg(p, 0, 0)) {
          case 0: Clear(start + col_, start + 80); break;
          case 1: Clear(start, start + col_ + 1); break;
          case 2: Clear(start, start + 80); break;
          default: Refuse(Spell(final, marker, p) + " is not an erase this takes (0, 1 or 2)");
        }
        break;
      }
      case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) Sgr(Arg(p, k, 0));
        break;
      default:
        Refuse(Spell(final, marker, p) + kNotTaken);
    }
  }

  void Sgr(int v) {
    if (v == 0) {
      fg_ = 7, bg_ = 0, bold_ = blink_ = reverse_ = concealed_ = false;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 5) {
      blink_ = true;
    } else if (v == 7) {
      reverse_ = true;
    } else if (v == 8) {
      concealed_ = true;
    } else if (v == 22) {
      bold_ = false;
    } else if (v == 25) {
      blink_ = false;
    } else if (v == 27) {
      reverse_ = false;
    } else if (v == 28) {
      concealed_ = false;
    } else if (v >= 30 && v <= 37) {
      fg_ = kVgaColour[v - 30];
    } else if (v == 39) {
      fg_ = 7;
    } else if (v >= 40 && v <= 47) {
      bg_ = kVgaColour[v - 40];
    } else if (v == 49) {
      bg_ = 0;
    } else {
      Refuse("SGR " + std::to_string(v) + " is not taken (only " + kTakenSgr + ")");
    }
  }

  Screen s_{};
  const std::string& name_;
  int col_ = 0, row_ = 0;
  std::pair<int, int> saved_{0, 0};
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false, concealed_ = false;
};

}  // namespace

Screen ReadAnsi(const Bytes& data, const std::string& name) {
  Viewer v(name);
  v.Read(data);
  return v.screen();
}

}  // namespace assetc
