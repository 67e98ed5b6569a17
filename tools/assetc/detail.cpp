/*
 * Reads source files and takes their text apart, turning whatever does not fit into an Error that
 * names the place. ReadFile gets its descriptor from OpenSource, and ReadAt wraps ReadFile so that
 * a failure is reported at the line that named the file. A Lexer walks one line through a single
 * position that its methods move forward, so they must be called in the order of the words, with
 * End last to refuse leftovers. ReadNamedSource joins these parts for directives that name another
 * source and stops a file from pulling itself in. The text helpers convert between UTF-8, code
 * points and code page 437.
 */
#include "tools/assetc/detail.h"


#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "render/cp437.h"
#include "render/utf8.h"

namespace assetc {

std::string ReadFile(const std::string& path) {
  const int fd = detail::OpenSource(path);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any byte came; nothing is lost by trying again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may change errno.
      const int error = errno;
      ::close(fd);
      throw ReadError(path, std::strerror(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // The file may grow after it was measured.
    if (static_cast<long long>(text.size()) > kMaxSourceBytes) {
      ::close(fd);
      throw ReadError(path, "larger than " + std::to_string(kMaxSourceBytes >> 20) + " MiB");
    }
  }
  ::close(fd);
  return text;
}

}  // namespace assetc

namespace assetc::detail {

// On success the caller owns the descriptor and must close it; on a refusal it is closed here. The
// type is checked on the open descriptor, not on the path, so the file examined is the one that
// will be read.
int OpenSource(const std::string& path) {
  // O_NONBLOCK: a pipe with no writer must not hold the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ReadError(path, std::strerror(errno));
  struct stat st {};
  const char* why = nullptr;
  if (::fstat(fd, &st) != 0)
    why = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    why = "a folder, not a file";
  else if (!S_ISREG(st.st_mode))
    why = "not a regular file";
  if (why) {
    // Copied before close, since the text from strerror may sit in a buffer that a later call
    // overwrites.
    const std::string reason = why;
    ::close(fd);
    throw ReadError(path, reason);
  }
  // Refuses a large file before a byte is read; ReadFile counts again while reading.
  if (st.st_size > kMaxSourceBytes) {
    ::close(fd);
    throw ReadError(path, std::to_string(st.st_size) + " bytes, larger than " +
                              std::to_string(kMaxSourceBytes >> 20) + " MiB");
  }
  return fd;
}

void Fail(const std::string& file, int line, const std::string& message) {
  throw Error(file + ":" + std::to_string(line) + ": " + message);
}

void FailAt(const std::string& file, int line, int col, int row, const std::string& message) {
  throw Error(file + ":" + std::to_string(line) + ": col " + std::to_string(col) + " row " +
              std::to_string(row) + ": " + message);
}

// A final line end opens no further line: "a\nb\n" and "a\nb" both give two lines, "a\n\n" gives
// "a" and an empty one, and empty text gives none.
std::vector<std::string> SplitLines(const std::string& text, const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Takes off one CR only; an earlier one stays part of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int column = 1;
    // `at` moves by bytes and `column` by characters: a bad byte after one two-byte character is
    // found at offset 2 and reported as column 2.
    for (std::size_t at = 0; at < line.size(); ++column) {
      const utf8::Decoded d = utf8::Decode(line, at);
      if (d.status != utf8::Decoded::kChar)
        throw Error(file + ":" + std::to_string(lines.size() + 1) + ":" + std::to_string(column) +
                    ": malformed UTF-8 (byte " + Hex2(static_cast<unsigned char>(line[at])) + "h)");
      at += d.length;
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Splits the whole text to count, so malformed UTF-8 is refused here too.
int LastLine(const std::string& text, const std::string& file) {
  return std::max(1, static_cast<int>(SplitLines(text, file).size()));
}

std::string ShownName(const std::string& name, bool* utf8) {
  std::string shown;
  bool all = true;
  for (std::size_t at = 0; at < name.size();) {
    const utf8::Decoded d = utf8::Decode(name, at);
    if (d.status == utf8::Decoded::kChar) {
      shown.append(name, at, d.length);
      at += d.length;
    } else {
      all = false;
      static constexpr char kHex[] = "0123456789abcdef";
      // Steps over one byte only, so decoding starts afresh at the next and a good character after
      // a bad byte is still shown as itself.
      const unsigned char b = static_cast<unsigned char>(name[at++]);
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 15];
    }
  }
  if (utf8) *utf8 = all;
  return shown;
}

std::u32string DecodeUtf8(std::string_view s, const std::string& where) {
  std::u32string out;
  for (std::size_t at = 0; at < s.size();) {
    const utf8::Decoded d = utf8::Decode(s, at);
    if (d.status != utf8::Decoded::kChar) throw Error(where + ": malformed UTF-8");
    out.push_back(d.code);
    at += d.length;
  }
  return out;
}

std::string EncodeUtf8(char32_t u) {
  std::string s;
  utf8::Append(s, u);
  return s;
}

// Only the low 8 bits are shown: 1F4h gives "F4".
std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

std::string DescribeChar(std::uint8_t code) {
  // Codes below 32 and 255 are given by number alone, as "code (7)"; a space still appears in
  // quotes.
  std::string glyph = code >= 32 && code != 255 ? EncodeUtf8(cp437::toUnicode[code]) : "";
  return (glyph.empty() ? std::string("code") : "'" + glyph + "'") + " (" +
         std::to_string(code) + ")";
}

void Lexer::SkipBlanks() {
  while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
}

// Moves past the blanks even when it returns false, which leaves pos_ on the first byte of the
// next word.
bool Lexer::AtEnd() {
  SkipBlanks();
  return pos_ >= s_.size() || s_[pos_] == '#';
}

// A '#' counts as a comment only where a word would begin; inside one it is an ordinary character,
// so "a#b" is a single word.
std::string Lexer::Word(const char* what) {
  if (AtEnd()) Fail(file_, line_, std::string("missing ") + what);
  std::size_t start = pos_;
  while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t') ++pos_;
  return std::string(s_.substr(start, pos_ - start));
}

int Lexer::Number(const char* what, int lo, int hi) {
  std::string w = Word(what);
  int v = 0;
  for (char c : w) {
    // The test on v comes before the multiplication, so v never passes 1000009 and cannot overflow
    // an int, however many digits follow. Signs are refused as non-digits.
    if (c < '0' || c > '9' || v > 100000) Fail(file_, line_, std::string("bad ") + what + " '" + w + "'");
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi)
    Fail(file_, line_, std::string(what) + " " + w + " is outside " + std::to_string(lo) +
                           "-" + std::to_string(hi));
  return v;
}

int Lexer::HexByte(const char* what) {
  std::string w = Word(what);
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // Exactly two digits, in either case: "1F" and "1f" give 31, while "F" and "0x1F" are refused.
  if (w.size() != 2 || digit(w[0]) < 0 || digit(w[1]) < 0)
    Fail(file_, line_, std::string("bad hex ") + what + " '" + w + "' (two hex digits)");
  return digit(w[0]) * 16 + digit(w[1]);
}

bool Lexer::PeekQuote() {
  SkipBlanks();
  return pos_ < s_.size() && s_[pos_] == '"';
}

// Blanks and '#' between the quotes are plain text. On return pos_ is just past the closing quote.
std::string Lexer::Quoted(const char* what) {
  if (!PeekQuote()) Fail(file_, line_, std::string("missing quoted ") + what);
  ++pos_;
  std::string out;
  while (true) {
    if (pos_ >= s_.size()) Fail(file_, line_, std::string("unterminated ") + what);
    char c = s_[pos_++];
    if (c == '"') break;
    if (c == '\\') {
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\\'))
        Fail(file_, line_, std::string("bad escape in ") + what + " (only \\\" and \\\\)");
      // The escaped character is taken here and goes straight to `out`, so an escaped quote does
      // not end the string.
      c = s_[pos_++];
    }
    out += c;
  }
  return out;
}

void Lexer::End() {
  if (!AtEnd()) Fail(file_, line_, "unexpected '" + std::string(s_.substr(pos_)) + "'");
}

std::vector<std::uint8_t> ToCp437(std::string_view utf8, const std::string& file, int line) {
  std::vector<std::uint8_t> out;
  for (char32_t u : DecodeUtf8(utf8, file + ":" + std::to_string(line))) {
    // A negative result means the code page lacks the character; it is refused rather than
    // replaced.
    int code = cp437::fromUnicode(u);
    if (code < 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
      Fail(file, line, std::string("character ") + buf + " has no code page 437 code");
    }
    out.push_back(static_cast<std::uint8_t>(code));
  }
  return out;
}

// Works on the text of the paths without looking at the disk: "../b.screen" named in
// "screens/a.screen" gives "b.screen". An absolute path ignores `fromFile`.
std::string JoinPath(const std::string& fromFile, const std::string& relative) {
  std::filesystem::path p(relative);
  if (p.is_absolute()) return p.lexically_normal().string();
  return (std::filesystem::path(fromFile).parent_path() / p).lexically_normal().string();
}

std::string ReadAt(const std::string& file, int line, const std::string& path, const std::string& what) {
  try {
    return ReadFile(path);
  } catch (const ReadError& e) {
    // Uses the bare reason, because what() already holds the path and would repeat it.
    Fail(file, line, what + " " + path + " cannot be read: " + e.reason);
  }
}

std::pair<std::string, std::string> ReadNamedSource(Lexer& lx, const std::vector<std::string>& open,
                                                    std::set<std::string>* read, const std::string& what,
                                                    const std::string& cycle) {
  const std::string path = JoinPath(lx.file(), lx.Word("file name"));
  lx.End();
  // Checked before the file is read. Only files still open around this one count, so naming the
  // same source twice in a row is allowed. Keys are compared, not spellings, so another route to
  // the same file is caught as well.
  for (const auto& key : open)
    if (key == CanonicalKey(path)) Fail(lx.file(), lx.line(), what + " " + path + " " + cycle + " (cycle)");
  // Added before the read, so `read` holds the path even if reading it then fails.
  if (read) read->insert(path);
  return {path, ReadAt(lx.file(), lx.line(), path, what)};
}

std::string CanonicalKey(const std::string& path) {
  std::error_code ec;
  // Resolves links and dot parts as far as the path exists, and does not fail merely because its
  // end is missing. On an error the path itself serves as the key.
  auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

}  // namespace assetc::detail
