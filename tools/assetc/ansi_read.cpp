// ANSI-BBS input, read as a scene viewer reads it: bytes are drawn at the
// cursor in the current colours and it moves on, wrapping from column 80 to
// the next row; CR, LF and TAB move it; 1Ah ends the text (a SAUCE record may
// follow); ESC [ params final does what ANSI.SYS does for H f A B C D s u J K m
// and is otherwise skipped. SGR 1 makes the foreground bright, 5 blinks (with
// iCE colours the same bit 7 shows a bright background), 0 resets to light grey on black.

#include <algorithm>

#include "tools/assetc/art.h"

namespace assetc {

namespace {

constexpr int kVgaColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI number to text-mode colour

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
  int Attr() const {
    int fg = fg_ | (bold_ ? 8 : 0);
    int bg = bg_ | (blink_ ? 8 : 0);  // bit 7: blink, or a bright background in iCE colours
    return bg << 4 | fg;
  }

  void Put(std::uint8_t ch) {
    if (row_ >= 25)
      throw Error(name_ + ": draws below row 25 (character " + std::to_string(ch) + " on row " +
                  std::to_string(row_ + 1) + ")");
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
    if (i + 1 >= d.size() || d[i + 1] != '[') return i;
    std::vector<int> p;
    int value = -1;
    std::size_t k = i + 2;
    for (; k < d.size(); ++k) {
      const std::uint8_t b = d[k];
      if (b >= '0' && b <= '9') {
        value = std::min(9999, (value < 0 ? 0 : value * 10) + (b - '0'));
      } else if (b == ';') {
        p.push_back(value);
        value = -1;
      } else if (b >= 0x40 && b <= 0x7E) {
        break;
      } else if (b < 0x20 || b > 0x3F) {
        return k - 1;  // not a control sequence after all: the byte is read as text
      }
    }
    if (k >= d.size()) return d.size() - 1;
    p.push_back(value);
    Do(static_cast<char>(d[k]), p);
    return k;
  }

  static int Arg(const std::vector<int>& p, std::size_t k, int fallback) {
    return k < p.size() && p[k] >= 0 ? p[k] : fallback;
  }

  void Do(char final, const std::vector<int>& p) {
    const int n = std::max(1, Arg(p, 0, 1));
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::clamp(Arg(p, 0, 1), 1, 25) - 1;
        col_ = std::clamp(Arg(p, 1, 1), 1, 80) - 1;
        break;
      case 'A': row_ = std::max(0, row_ - n); break;
      case 'B': row_ = std::min(24, row_ + n); break;
      case 'C': col_ = std::min(79, col_ + n); break;
      case 'D': col_ = std::max(0, col_ - n); break;
      case 's': saved_ = {col_, row_}; break;
      case 'u': col_ = saved_.first; row_ = saved_.second; break;
      case 'J':
        if (Arg(p, 0, 0) == 2) {
          Clear(0, 2000);
          col_ = row_ = 0;
        } else if (Arg(p, 0, 0) == 0) {
          Clear(std::min(row_, 25) * 80 + col_, 2000);
        }
        break;
      case 'K':
        if (row_ < 25 && Arg(p, 0, 0) == 0) Clear(row_ * 80 + col_, row_ * 80 + 80);
        break;
      case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) Sgr(Arg(p, k, 0));
        break;
      default: break;
    }
  }

  void Sgr(int v) {
    if (v == 0) {
      fg_ = 7, bg_ = 0, bold_ = blink_ = false;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 5) {
      blink_ = true;
    } else if (v == 22) {
      bold_ = false;
    } else if (v == 25) {
      blink_ = false;
    } else if (v >= 30 && v <= 37) {
      fg_ = kVgaColour[v - 30];
    } else if (v == 39) {
      fg_ = 7;
    } else if (v >= 40 && v <= 47) {
      bg_ = kVgaColour[v - 40];
    } else if (v == 49) {
      bg_ = 0;
    }
  }

  Screen s_{};
  const std::string& name_;
  int col_ = 0, row_ = 0;
  std::pair<int, int> saved_{0, 0};
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false;
};

}  // namespace

Screen ReadAnsi(const Bytes& data, const std::string& name) {
  Viewer v(name);
  v.Read(data);
  return v.screen();
}

}  // namespace assetc
