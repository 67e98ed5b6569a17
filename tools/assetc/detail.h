#pragma once
// Helpers the readers of the asset compiler share.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/assetc/assets.h"

namespace assetc::detail {

// A descriptor open for reading on `path` once it is known to be a regular
// file of at most kMaxSourceBytes; ReadError otherwise.
int OpenSource(const std::string& path);

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message);
[[noreturn]] void FailAt(const std::string& file, int line, int col, int row,
                         const std::string& message);

// Lines without their end (LF or CR LF). Every line must be UTF-8: bytes that
// are none are refused as `file:line:column: malformed UTF-8`, the column
// counted in characters as an editor counts them.
std::vector<std::string> SplitLines(const std::string& text, const std::string& file);

// The number of the last line of `text`, where a refusal of something the
// file lacks is placed (1 for an empty file).
int LastLine(const std::string& text, const std::string& file);

// A file's name as a message can show it: every byte that is not part of a
// UTF-8 character as \xNN. `utf8` tells whether there were none.
std::string ShownName(const std::string& name, bool* utf8 = nullptr);

// UTF-8 to code points; a malformed sequence is refused as `where: ...`.
std::u32string DecodeUtf8(std::string_view s, const std::string& where);
std::string EncodeUtf8(char32_t u);

// A character for messages: its glyph and code, e.g. "'A' (65)".
std::string DescribeChar(std::uint8_t code);
std::string Hex2(unsigned v);

// Reads the words of one directive line. A word starting with '#' after the
// arguments begins a trailing comment.
class Lexer {
 public:
  Lexer(std::string_view line, const std::string& file, int lineNo)
      : s_(line), file_(file), line_(lineNo) {}
  bool AtEnd();               // only blanks or a trailing comment remain
  std::string Word(const char* what);
  int Number(const char* what, int lo, int hi);
  int HexByte(const char* what);
  std::string Quoted(const char* what);  // "...", escapes \" and \\ only
  bool PeekQuote();
  void End();                 // refuses anything left over
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  void SkipBlanks();
  std::string_view s_;
  std::size_t pos_ = 0;
  const std::string& file_;
  int line_;
};

// Maps a UTF-8 string to code page 437 codes.
std::vector<std::uint8_t> ToCp437(std::string_view utf8, const std::string& file, int line);

std::string JoinPath(const std::string& fromFile, const std::string& relative);
std::string CanonicalKey(const std::string& path);

// The text of `path`, which line `line` of `file` names as a `what` ("base
// file", "screen file", ...); refused at that line when it cannot be read.
std::string ReadAt(const std::string& file, int line, const std::string& path, const std::string& what);

// The source a `base` or `include` directive names, its last word, taken
// relative to the file the directive is in: its path and text, added to
// `read`. Refused at the directive's line when it cannot be read, and when it
// is one of `open` (the files being applied around it, by CanonicalKey),
// which would never end: "`what` PATH `cycle` (cycle)".
std::pair<std::string, std::string> ReadNamedSource(Lexer& lx, const std::vector<std::string>& open,
                                                    std::set<std::string>* read, const std::string& what,
                                                    const std::string& cycle);

}  // namespace assetc::detail
