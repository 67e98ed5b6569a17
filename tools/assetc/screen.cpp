// Screen sources: directives applied top to bottom onto an 80x25 canvas.

#include <cstdio>
#include <optional>

#include "render/cp437.h"
#include "tools/assetc/detail.h"

namespace assetc {

using namespace detail;

namespace {

// Turns screen source text into 2000 character and attribute pairs, and writes such a screen back
// out as source. ParseScreen makes one ScreenBuilder, whose Apply runs the directives in order on
// a shared canvas and calls itself for a base file, so later lines paint over earlier ones. Each
// painted cell also records the file and line that set it, which lets CheckEnd name the culprit
// once everything is drawn. DumpScreen goes the other way with one grid each for characters,
// foregrounds and backgrounds.
constexpr int kCols = 80;
constexpr int kRows = 25;

struct Origin {
  std::string file;
  int line = 0;
};

// Holds the canvas while one source and its bases are applied. Use it in the order Apply,
// CheckEnd, bytes; after an error is thrown the canvas is half drawn and must be dropped.
class ScreenBuilder {
 public:
  // Starts with blanks in 07h and without origins. CheckEnd wants 0Fh in the last two cells, so a
  // source that paints nothing is refused.
  explicit ScreenBuilder(std::set<std::string>* read) : read_(read) {
    for (int n = 0; n < 2000; ++n) {
      bytes_[2 * n] = 32;
      bytes_[2 * n + 1] = 0x07;
    }
  }

  void Apply(const std::string& source, const std::string& file) {
    // The stack names the files being applied, outermost first, and goes to ReadNamedSource with
    // each 'base' so that a file can be found among its own bases. It must be pushed before the
    // lines run and popped after them, or a base used twice in a row would look like a loop.
    stack_.push_back(CanonicalKey(file));
    auto lines = SplitLines(source, file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int lineNo = static_cast<int>(i) + 1;
      const std::string& text = lines[i];
      Lexer lx(text, file, lineNo);
      // A comment is known by '#' in the first column. The test for '|' inside this branch catches
      // a grid line that the lexer sees as empty, which would otherwise be skipped in silence.
      if (text.empty() || text[0] == '#' || lx.AtEnd()) {
        if (!text.empty() && text[0] == '|')
          Fail(file, lineNo, "grid line outside a chars, fg or bg block");
        continue;
      }
      if (text[0] == '|') Fail(file, lineNo, "grid line outside a chars, fg or bg block");
      std::string d = lx.Word("directive");
      if (d == "fill") {
        // No single cell is concerned, so -1 keeps a column and row out of the error message.
        int attr = Attribute(lx, -1, -1);
        lx.End();
        // Also resets the characters, so a 'fill' after other directives wipes what they drew.
        for (int n = 0; n < 2000; ++n) Put(n, 32, attr, file, lineNo);
      } else if (d == "base") {
        const auto [path, text2] =
            ReadNamedSource(lx, stack_, read_, "base file", "takes this one as its base");
        // The base draws on the same canvas without clearing it, and its cells carry the base's
        // own file name as origin.
        Apply(text2, path);
      } else if (d == "chars" || d == "fg" || d == "bg") {
        int col = 1, row = 1;
        if (!lx.AtEnd()) {
          col = lx.Number("column", 1, kCols);
          row = lx.Number("row", 1, kRows);
        }
        lx.End();
        // Takes the grid lines here by moving i on, so the outer loop never sees them. The block
        // ends at the first line that does not start with '|', even an empty one.
        while (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == '|') {
          ++i;
          Grid(d, std::string_view(lines[i]).substr(1), col, row, file,
               static_cast<int>(i) + 1);
          ++row;
        }
      } else if (d == "text") {
        int col = lx.Number("column", 1, kCols);
        int row = lx.Number("row", 1, kRows);
        int attr = Attribute(lx, col, row);
        std::string s = lx.Quoted("string");
        lx.End();
        auto codes = ToCp437(s, file, lineNo);
        for (std::size_t k = 0; k < codes.size(); ++k) {
          int c = col + static_cast<int>(k);
          // Must come before Cell: column 81 of row 1 would give index 80, which is column 1 of
          // row 2.
          if (c > kCols) FailAt(file, lineNo, c, row, "text runs past column 80");
          CheckChar(codes[k], file, lineNo, c, row);
          Put(Cell(c, row), codes[k], attr, file, lineNo);
        }
      } else if (d == "attr") {
        int c1 = lx.Number("column", 1, kCols);
        int r1 = lx.Number("row", 1, kRows);
        int c2 = lx.Number("column", 1, kCols);
        int r2 = lx.Number("row", 1, kRows);
        if (c2 < c1 || r2 < r1)
          Fail(file, lineNo, "rectangle corners must be top left, then bottom right");
        int attr = Attribute(lx, c1, r1);
        lx.End();
        for (int r = r1; r <= r2; ++r)
          for (int c = c1; c <= c2; ++c) {
            int n = Cell(c, r);
            // Passes the cell's present character back in, so only the attribute changes.
            Put(n, bytes_[2 * n], attr, file, lineNo);
          }
      } else if (d == "code") {
        int col = lx.Number("column", 1, kCols);
        int row = lx.Number("row", 1, kRows);
        int code = lx.Number("character code", 0, 255);
        lx.End();
        CheckChar(code, file, lineNo, col, row);
        int n = Cell(col, row);
        Put(n, code, bytes_[2 * n + 1], file, lineNo);
      } else {
        Fail(file, lineNo, "unknown directive '" + d + "'");
      }
    }
    stack_.pop_back();
  }

  // The last painted cell and the unpainted one after it: the painter leaves the
  // console's colours at the attribute of cell 1998, which must be white on black.
  void CheckEnd(const std::string& topFile, int topLines) {
    // These are columns 79 and 80 of row 25. The check runs once, after the top file is done, so a
    // base may leave them wrong if a later directive puts them right.
    for (int n : {1998, 1999}) {
      if (bytes_[2 * n] == 32 && bytes_[2 * n + 1] == 0x0F) continue;
      const Origin& o = origin_[n];
      // A cell nobody painted has no line to blame, so the last line of the top file is named.
      std::string file = o.line ? o.file : topFile;
      int line = o.line ? o.line : topLines;
      FailAt(file, line, n % kCols + 1, n / kCols + 1,
             "cell " + std::to_string(n) + " must be a blank (32) in attribute 0F, found " +
                 DescribeChar(bytes_[2 * n]) + " in attribute " + Hex2(bytes_[2 * n + 1]));
    }
  }

  const Screen& bytes() const { return bytes_; }

 private:
  static int Cell(int col, int row) { return (row - 1) * kCols + (col - 1); }

  static int Attribute(Lexer& lx, int col, int row) {
    int attr = lx.HexByte("attribute");
    if (attr & 0x80) {
      std::string msg = "attribute " + Hex2(attr) + " sets bit 7";
      if (col > 0) FailAt(lx.file(), lx.line(), col, row, msg);
      Fail(lx.file(), lx.line(), msg);
    }
    return attr;
  }

  // The console acts on 7, 8, 10 and 13 instead of drawing them; no code below
  // 32 is allowed at all.
  static void CheckChar(int code, const std::string& file, int line, int col, int row) {
    if (code < 32)
      FailAt(file, line, col, row, "character code " + std::to_string(code) + " is below 32");
  }

  // After the constructor all painting goes through here, which keeps bytes_ and origin_ in step.
  // The index is not tested, so callers check column and row first.
  void Put(int n, int ch, int attr, const std::string& file, int line) {
    bytes_[2 * n] = static_cast<std::uint8_t>(ch);
    bytes_[2 * n + 1] = static_cast<std::uint8_t>(attr);
    origin_[n] = {file, line};
  }

  // Paints one grid line, without its '|', from col to the right. Columns count decoded
  // characters, not bytes, so a box-drawing character of three UTF-8 bytes still fills one cell.
  void Grid(const std::string& kind, std::string_view content, int col, int row,
            const std::string& file, int line) {
    if (row > kRows) FailAt(file, line, col, row, "grid runs past row 25");
    std::u32string units = DecodeUtf8(content, file + ":" + std::to_string(line));
    for (std::size_t k = 0; k < units.size(); ++k) {
      int c = col + static_cast<int>(k);
      char32_t u = units[k];
      if (c > kCols) FailAt(file, line, c, row, "grid runs past column 80");
      int n = Cell(c, row);
      if (kind == "chars") {
        int code = cp437::fromUnicode(u);
        if (code < 0) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
          FailAt(file, line, c, row, std::string("character ") + buf + " has no code page 437 code");
        }
        CheckChar(code, file, line, c, row);
        Put(n, code, bytes_[2 * n + 1], file, line);
        continue;
      }
      // In colour grids a space or dot leaves the cell and its origin alone; in a 'chars' grid
      // both are drawn as characters.
      if (u == ' ' || u == '.') continue;
      int v = -1;
      if (u >= '0' && u <= '9') v = static_cast<int>(u - '0');
      if (u >= 'A' && u <= 'F') v = static_cast<int>(u - 'A' + 10);
      if (u >= 'a' && u <= 'f') v = static_cast<int>(u - 'a' + 10);
      if (v < 0)
        FailAt(file, line, c, row,
               "bad hex digit '" + EncodeUtf8(u) + "' in " + kind + " grid");
      std::uint8_t attr = bytes_[2 * n + 1];
      if (kind == "fg") {
        // Replaces the low four bits: 1Fh with digit A becomes 1Ah.
        attr = static_cast<std::uint8_t>((attr & 0xF0) | v);
      } else {
        if (v > 7)
          FailAt(file, line, c, row,
                 "background digit '" + EncodeUtf8(u) + "' sets attribute bit 7 (0-7 only)");
        // Replaces bits 4 to 6 and keeps the rest: 0Fh with digit 1 becomes 1Fh.
        attr = static_cast<std::uint8_t>((attr & 0x8F) | (v << 4));
      }
      Put(n, bytes_[2 * n], attr, file, line);
    }
  }

  Screen bytes_{};
  Origin origin_[2000];
  std::vector<std::string> stack_;
  // Belongs to the caller and may be null when nobody wants the list of files read.
  std::set<std::string>* read_;
};

}  // namespace

Screen ParseScreen(const std::string& source, const std::string& name,
                   std::set<std::string>* read) {
  ScreenBuilder b(read);
  b.Apply(source, name);
  b.CheckEnd(name, LastLine(source, name));
  return b.bytes();
}

Screen ReadScreenFile(const std::string& path, std::set<std::string>* read) {
  // Noted before the read, so the path is in the set even if reading it fails.
  if (read) read->insert(path);
  return ParseScreen(ReadFile(path), path, read);
}

// Every cell gets an explicit digit, never a dot, so the colours do not depend on the 'fill'. The
// text parses only if the screen keeps the rules above: a background digit over 7, for example, is
// refused by Grid.
std::string DumpScreen(const Screen& s, const std::string& title) {
  std::string out = "# " + title + "\nfill 07\nchars\n";
  for (int r = 0; r < kRows; ++r) {
    out += '|';
    for (int c = 0; c < kCols; ++c) out += EncodeUtf8(cp437::toUnicode[s[2 * (r * kCols + c)]]);
    out += '\n';
  }
  for (const char* kind : {"fg", "bg"}) {
    out += std::string(kind) + "\n";
    for (int r = 0; r < kRows; ++r) {
      out += '|';
      for (int c = 0; c < kCols; ++c) {
        std::uint8_t a = s[2 * (r * kCols + c) + 1];
        // Attribute 1Fh gives F in the fg grid and 1 in the bg grid.
        out += "0123456789ABCDEF"[kind[0] == 'f' ? (a & 15) : (a >> 4)];
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace assetc
