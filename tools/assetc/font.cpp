// Font sources: 256 glyphs drawn as rows of '#' and '.', and the stored rows
// 16-31 spelled out by one tail text.

#include <cstdio>
#include <optional>

#include "render/cp437.h"
#include "tools/assetc/detail.h"

namespace assetc {

using namespace detail;

namespace {

// The place of a directive, kept so that a later refusal can point back to it as "file:line".
// Lines count from 1, so 0 stands only in an Origin not yet filled in.
struct Origin {
  std::string file;
  int line = 0;
  std::string Where() const { return file + ":" + std::to_string(line); }
};

// Any length passes, so a row of 7 or 9 dots is still taken for a row and refused for its length.
// An empty line is no row and so ends a glyph.
bool IsRowLike(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c != '#' && c != '.') return false;
  return true;
}

// The result is a view into the caller's text and lasts no longer than that.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Gives "slot 65 'A'" for 65, but the number alone for slots 0-32 and 255.
std::string SlotName(int c) {
  std::string s = "slot " + std::to_string(c);
  if (c > 32 && c != 255) s += " '" + EncodeUtf8(cp437::toUnicode[c]) + "'";
  return s;
}

// Gathers one font from a top file and all it includes. Call Apply on the top file, then Finish,
// and only then bytes(): until Finish has run, gaps go unnoticed and rows 16-31 are still zero.
class FontBuilder {
 public:
  explicit FontBuilder(std::set<std::string>* read) : read_(read) {}

  void Apply(const std::string& source, const std::string& file) {
    // The stack holds the chain of files now being read, outermost first, and is handed to
    // ReadNamedSource with each include. A finished file is popped at the end, so it no longer
    // counts as part of the chain.
    stack_.push_back(CanonicalKey(file));
    auto lines = SplitLines(source, file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int lineNo = static_cast<int>(i) + 1;
      std::string_view t = Trim(lines[i]);
      // A comment needs a space or tab after its '#', or nothing at all; "#......#" has neither
      // and stays a glyph row.
      if (t.empty() || t == "#" || t.starts_with("# ") || t.starts_with("#\t")) continue;
      if (IsRowLike(t)) Fail(file, lineNo, "glyph row outside a glyph");
      Lexer lx(t, file, lineNo);
      std::string d = lx.Word("directive");
      if (d == "include") {
        const auto [path, text] = ReadNamedSource(lx, stack_, read_, "included file", "includes this one");
        // An included file adds to the same slots and the same tail, so a slot or tail given in
        // both files is refused as a second one.
        Apply(text, path);
      } else if (d == "tail") {
        std::string s = lx.Quoted("tail text");
        lx.End();
        if (tail_) Fail(file, lineNo, "a second tail (the first is at " + tailOrigin_.Where() + ")");
        auto codes = ToCp437(s, file, lineNo);
        // Finish takes offsets modulo the tail's length, so a tail of no codes would divide by
        // zero.
        if (codes.empty()) Fail(file, lineNo, "empty tail text");
        tail_ = codes;
        tailOrigin_ = {file, lineNo};
      } else if (d == "glyph") {
        int slot = GlyphSlot(t.substr(5), file, lineNo);
        if (defined_[slot])
          Fail(file, lineNo, SlotName(slot) + " defined twice (first at " + defined_[slot]->Where() + ")");
        defined_[slot] = Origin{file, lineNo};
        int rows = 0;
        while (rows < 16) {
          // Looks one line ahead and moves i only once that line is known to be a row. The line
          // that ends the glyph is thus left for the outer loop to read as a directive.
          if (i + 1 >= lines.size()) break;
          std::string_view r = Trim(lines[i + 1]);
          if (!IsRowLike(r)) break;
          ++i;
          if (r.size() != 8)
            Fail(file, static_cast<int>(i) + 1,
                 "glyph " + std::to_string(slot) + " row " + std::to_string(rows) +
                     ": a row is 8 characters of '#' and '.', found " + std::to_string(r.size()));
          // The leftmost character goes to bit 7: "#......#" gives 81h.
          std::uint8_t bits = 0;
          for (int k = 0; k < 8; ++k)
            if (r[k] == '#') bits |= static_cast<std::uint8_t>(0x80 >> k);
          // A slot has 32 bytes and the drawn rows fill the first 16; row 2 of slot 65 is byte 32
          // * 65 + 2 = 2082.
          bytes_[32 * slot + rows] = bits;
          ++rows;
        }
        if (rows < 16)
          Fail(file, lineNo,
               "glyph " + std::to_string(slot) + " has " + std::to_string(rows) +
                   " rows, needs 16");
        // Here i is the index of the 16th row, so a 17th is at index i + 1, which is line i + 2
        // counted from 1.
        if (i + 1 < lines.size() && IsRowLike(Trim(lines[i + 1])))
          Fail(file, static_cast<int>(i) + 2,
               "glyph " + std::to_string(slot) + " has more than 16 rows");
      } else {
        Fail(file, lineNo, "unknown directive '" + d + "'");
      }
    }
    stack_.pop_back();
  }

  // What is missing is refused at the end of the top file, where it would go.
  void Finish(const std::string& file, int lastLine) {
    std::string missing;
    int count = 0;
    for (int c = 0; c < 256; ++c)
      if (!defined_[c]) {
        // Names the first 12 missing slots but counts them all: with 14 missing, 12 numbers are
        // followed by ", ...".
        if (count < 12) missing += (count ? ", " : "") + std::to_string(c);
        ++count;
      }
    if (count)
      Fail(file, lastLine,
           std::to_string(count) + " slot" + (count > 1 ? "s" : "") + " not defined: " + missing +
               (count > 12 ? ", ..." : ""));
    // Runs after the check for missing slots, so all three have an Origin to point to.
    for (int c : {0, 32, 255})
      for (int r = 0; r < 16; ++r)
        if (bytes_[32 * c + r])
          Fail(defined_[c]->file, defined_[c]->line,
               "slot " + std::to_string(c) + " must be blank (rows 0-15 without a dot)");
    if (!tail_) Fail(file, lastLine, "no tail (rows 16-31 of every glyph)");
    // Slots 0, 32 and 255 keep zero stored rows; every other slot takes 16 bytes
    // of the endless repetition of the tail text, from offset 16 * slot.
    for (int c = 0; c < 256; ++c) {
      if (c == 0 || c == 32 || c == 255) continue;
      // With a tail of 5 codes, slot 1 starts at offset 16, and 16 % 5 = 1 makes its row 16 the
      // second code.
      for (int k = 0; k < 16; ++k)
        bytes_[32 * c + 16 + k] = (*tail_)[(16 * c + k) % tail_->size()];
    }
  }

  const Font& bytes() const { return bytes_; }

 private:
  static int GlyphSlot(std::string_view rest, const std::string& file, int line) {
    rest = Trim(rest);
    if (rest.size() >= 2 && rest.front() == '\'') {
      // Searching from the end lets the quote itself be named: in ''' the closing quote is the
      // third character.
      std::size_t close = rest.rfind('\'');
      if (close == 0) Fail(file, line, "glyph character needs a closing quote");
      auto codes = ToCp437(rest.substr(1, close - 1), file, line);
      std::string_view after = Trim(rest.substr(close + 1));
      if (codes.size() != 1) Fail(file, line, "glyph 'c' takes exactly one character");
      if (!after.empty() && after[0] != '#') Fail(file, line, "unexpected '" + std::string(after) + "'");
      return codes[0];
    }
    Lexer lx(rest, file, line);
    int n = lx.Number("glyph number", 0, 255);
    lx.End();
    return n;
  }

  // Starts as zeros, which is what slots 0, 32 and 255 keep in rows 16-31, since Finish passes
  // over them.
  Font bytes_{};
  // Empty until the slot is defined; serves both the check for duplicates and the one for gaps.
  std::optional<Origin> defined_[256];
  std::optional<std::vector<std::uint8_t>> tail_;
  Origin tailOrigin_;
  std::vector<std::string> stack_;
  // Not owned; it is only passed on to ReadNamedSource.
  std::set<std::string>* read_;
};

}  // namespace

Font ParseFont(const std::string& source, const std::string& name, std::set<std::string>* read) {
  FontBuilder b(read);
  b.Apply(source, name);
  b.Finish(name, LastLine(source, name));
  return b.bytes();
}

Font ReadFontFile(const std::string& path, std::set<std::string>* read) {
  // The set may be null. The path goes in before the file is read, so it is recorded even if the
  // reading fails.
  if (read) read->insert(path);
  return ParseFont(ReadFile(path), path, read);
}

// Block art has to keep its look whichever of the two fonts is loaded, while
// every letter and line character is the font's own.
std::vector<std::string> CheckFontPair(const Font& a, const Font& b) {
  std::vector<std::string> faults;
  auto shown = [](const Font& f, int c) {
    return std::vector<std::uint8_t>(f.begin() + 32 * c, f.begin() + 32 * c + 16);
  };
  // Code page 437 has its three shades at 176-178 and its full and half blocks at 219-223.
  auto shared = [](int c) { return (c >= 176 && c <= 178) || (c >= 219 && c <= 223); };
  for (int c = 0; c < 256; ++c) {
    if (shared(c)) {
      if (shown(a, c) != shown(b, c))
        faults.push_back(SlotName(c) + ": a shade or block glyph, must be the same in both fonts");
    } else if (c != 0 && c != 32 && c != 255) {
      if (shown(a, c) == shown(b, c))
        faults.push_back(SlotName(c) + ": the same in both fonts, must differ");
    }
    // Compared for all 256 slots, so one slot can be listed twice, for its shown rows and for
    // these.
    if (!std::equal(a.begin() + 32 * c + 16, a.begin() + 32 * c + 32, b.begin() + 32 * c + 16))
      faults.push_back(SlotName(c) + ": rows 16-31 differ");
  }
  return faults;
}

}  // namespace assetc
