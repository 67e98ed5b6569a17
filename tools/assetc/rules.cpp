// Catalogue rules: facts about the finished images that the programs rely on
// (texts at their places, blank areas they write into, the colours used).

#include <algorithm>

#include "tools/assetc/detail.h"

namespace assetc {

using namespace detail;

namespace {

// Reads a rule source line by line and stops at the first rule a finished screen breaks. An
// 'image' line picks the screen, and the rules after it test that one until the next 'image', so
// the order of lines matters. Cells are numbered n from 0 to 1999, row after row, with the
// character at byte 2n and the attribute at 2n+1. A broken rule is reported with its source line
// and the image, column and row of the cell, both counted from 1.
struct Rect {
  int c1, r1, c2, r2;
};

// Both corners belong to the rectangle, so equal corners mean a single cell and the loops over a
// Rect run at least once.
Rect ReadRect(Lexer& lx) {
  Rect r;
  r.c1 = lx.Number("column", 1, 80);
  r.r1 = lx.Number("row", 1, 25);
  r.c2 = lx.Number("column", 1, 80);
  r.r2 = lx.Number("row", 1, 25);
  if (r.c2 < r.c1 || r.r2 < r.r1)
    Fail(lx.file(), lx.line(), "rectangle corners must be top left, then bottom right");
  return r;
}

std::string Cell(const std::string& image, int col, int row) {
  return image + " col " + std::to_string(col) + " row " + std::to_string(row);
}

std::string Found(const Screen& s, int n) {
  return DescribeChar(s[2 * n]) + " in attribute " + Hex2(s[2 * n + 1]);
}

}  // namespace

void CheckRules(const std::string& source, const std::string& name,
                const std::map<std::string, Screen>& images) {
  auto lines = SplitLines(source, name);
  // Points into the caller's map and stays null until the first 'image' line, which is how a rule
  // without an image is caught.
  const Screen* image = nullptr;
  std::string imageName;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int lineNo = static_cast<int>(i) + 1;
    Lexer lx(lines[i], name, lineNo);
    if (lx.AtEnd()) continue;
    std::string d = lx.Word("rule");
    auto fail = [&](int col, int row, const std::string& msg) {
      Fail(name, lineNo, Cell(imageName, col, row) + ": " + msg);
    };
    if (d == "image") {
      imageName = lx.Word("image name");
      lx.End();
      auto it = images.find(imageName);
      // Fail must not return here, since the next line dereferences the iterator.
      if (it == images.end()) Fail(name, lineNo, "no image named '" + imageName + "'");
      image = &it->second;
      continue;
    }
    if (!image) Fail(name, lineNo, "'" + d + "' before the first 'image'");
    const Screen& s = *image;
    if (d == "text") {
      int col = lx.Number("column", 1, 80);
      int row = lx.Number("row", 1, 25);
      // -1 means that no attribute was given because the quote follows the row; then only the
      // characters are compared.
      int attr = lx.PeekQuote() ? -1 : lx.HexByte("attribute");
      std::string text = lx.Quoted("text");
      lx.End();
      auto codes = ToCp437(text, name, lineNo);
      // Two characters from column 79 give 78 + 2 = 80 and pass; three fail. Beyond that the index
      // would run into the next row, or past the screen on row 25.
      if (col - 1 + static_cast<int>(codes.size()) > 80)
        Fail(name, lineNo, "text runs past column 80");
      for (std::size_t k = 0; k < codes.size(); ++k) {
        int c = col + static_cast<int>(k);
        int n = (row - 1) * 80 + c - 1;
        if (s[2 * n] != codes[k] || (attr >= 0 && s[2 * n + 1] != attr))
          fail(c, row,
               "expected " + DescribeChar(codes[k]) +
                   (attr >= 0 ? " in attribute " + Hex2(attr) : std::string()) + ", found " +
                   Found(s, n));
      }
    } else if (d == "blank" || d == "dots" || d == "attr") {
      Rect r = ReadRect(lx);
      int attr = d == "blank" ? -1 : lx.HexByte("attribute");
      lx.End();
      for (int row = r.r1; row <= r.r2; ++row)
        for (int col = r.c1; col <= r.c2; ++col) {
          int n = (row - 1) * 80 + col - 1;
          std::uint8_t ch = s[2 * n], a = s[2 * n + 1];
          // The mask 70h leaves the foreground free: 0Fh passes, 17h fails because its background
          // is 1.
          if (d == "blank" && (ch != 32 || (a & 0x70) != 0))
            fail(col, row, "expected a blank (32) on background 0, found " + Found(s, n));
          if (d == "dots" && (ch != '.' || a != attr))
            fail(col, row, "expected '.' (46) in attribute " + Hex2(attr) + ", found " + Found(s, n));
          if (d == "attr" && a != attr)
            fail(col, row, "expected attribute " + Hex2(attr) + ", found " + Found(s, n));
        }
    } else if (d == "colors" || d == "chars") {
      std::vector<int> allowed;
      while (!lx.AtEnd())
        allowed.push_back(d == "colors" ? lx.HexByte("attribute")
                                        : lx.Number("character code", 0, 255));
      if (allowed.empty()) Fail(name, lineNo, "'" + d + "' needs at least one value");
      std::string list;
      for (int v : allowed) list += " " + (d == "colors" ? Hex2(v) : std::to_string(v));
      for (int n = 0; n < 2000; ++n) {
        int v = d == "colors" ? s[2 * n + 1] : s[2 * n];
        // A blank passes a 'chars' rule unlisted, but 'colors' still tests the attribute of blank
        // cells.
        if (d == "chars" && v == 32) continue;
        // The first stray cell is turned back into a place: n = 161 is column 2, row 3.
        if (std::find(allowed.begin(), allowed.end(), v) == allowed.end())
          fail(n % 80 + 1, n / 80 + 1,
               (d == "colors" ? "attribute " + Hex2(v) : "character " + DescribeChar(v)) +
                   " is not one of" + list);
      }
    } else {
      Fail(name, lineNo, "unknown rule '" + d + "'");
    }
  }
}

}  // namespace assetc
