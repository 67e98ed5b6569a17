// SAUCE records: 128 bytes at the very end of a file, "SAUCE" "00" and fixed
// fields, little-endian numbers, text fields padded with spaces (TInfoS with
// zeros). A block "COMNT" and 64-byte lines may stand before the record; an
// 1Ah before both ends the file for DOS's TYPE.

#include <cstring>

#include "tools/assetc/art.h"

namespace assetc {

namespace {

// Appends a SAUCE record to a file's data and takes one off again. WithSauce writes the data, the
// end mark, the comment block and the record in that order; SplitSauce starts at the last 128
// bytes and works back through the same parts to find where the data ends. Both rely on the same
// field order and widths, so a change in one needs the same change in the other.
constexpr std::size_t kRecord = 128;
constexpr std::size_t kCommentLine = 64;

// Adds exactly size bytes or throws, which keeps every later field at its fixed offset; an empty
// text gives padding alone.
void Field(Bytes& out, const std::string& text, std::size_t size, std::uint8_t pad,
           const char* what) {
  if (text.size() > size)
    throw Error(std::string("SAUCE ") + what + " \"" + text + "\" is longer than " +
                std::to_string(size) + " bytes");
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), size - text.size(), pad);
}

void Le16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Strips spaces and zeros alike, whichever pad the field has, so blanks that ended the text itself
// do not come back.
std::string Text(const Bytes& d, std::size_t at, std::size_t size) {
  std::string s(d.begin() + static_cast<std::ptrdiff_t>(at),
                d.begin() + static_cast<std::ptrdiff_t>(at + size));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::uint16_t Get16(const Bytes& d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

}  // namespace

Bytes WithSauce(Bytes data, Sauce s) {
  // Taken before the end mark is added, so it counts the data alone; a size set by the caller is
  // replaced.
  s.fileSize = static_cast<std::uint32_t>(data.size());
  data.push_back(0x1A);
  // The record holds this count in a single byte.
  if (s.comments.size() > 255) throw Error("SAUCE takes at most 255 comment lines");
  if (!s.comments.empty()) {
    // The array also holds a closing zero, so only its first 5 bytes are copied.
    const char tag[] = "COMNT";
    data.insert(data.end(), tag, tag + 5);
    for (const auto& line : s.comments) Field(data, line, kCommentLine, ' ', "comment line");
  }
  const char id[] = "SAUCE00";
  data.insert(data.end(), id, id + 7);
  Field(data, s.title, 35, ' ', "title");
  Field(data, s.author, 20, ' ', "author");
  Field(data, s.group, 20, ' ', "group");
  // Field would pad a short date without complaint, so the exact length is tested first.
  if (s.date.size() != 8) throw Error("SAUCE date \"" + s.date + "\" is not CCYYMMDD");
  Field(data, s.date, 8, ' ', "date");
  for (int k = 0; k < 4; ++k) data.push_back(static_cast<std::uint8_t>(s.fileSize >> (8 * k)));
  data.push_back(s.dataType);
  data.push_back(s.fileType);
  for (auto v : s.tInfo) Le16(data, v);
  data.push_back(static_cast<std::uint8_t>(s.comments.size()));
  data.push_back(s.flags);
  Field(data, s.tInfoS, 22, 0, "font name");
  return data;
}

SauceSplit SplitSauce(const Bytes& f, const std::string& name) {
  const std::size_t n = f.size();
  if (n < kRecord || std::memcmp(&f[n - kRecord], "SAUCE", 5) != 0) {
    // A record that starts but does not run to 128 bytes: the file was cut.
    for (std::size_t p = n > kRecord ? n - kRecord + 1 : 0; p + 7 <= n; ++p)
      if (std::memcmp(&f[p], "SAUCE00", 7) == 0)
        throw Error(name + ": SAUCE record cut short (" + std::to_string(n - p) + " of 128 bytes)");
    return {f, std::nullopt};
  }
  const std::size_t at = n - kRecord;
  Sauce s;
  s.title = Text(f, at + 7, 35);
  s.author = Text(f, at + 42, 20);
  s.group = Text(f, at + 62, 20);
  s.date = Text(f, at + 82, 8);
  // The top byte is widened before its shift, because 80h or more shifted by 24 would reach the
  // sign bit of an int.
  s.fileSize = f[at + 90] | (f[at + 91] << 8) | (f[at + 92] << 16) |
               (static_cast<std::uint32_t>(f[at + 93]) << 24);
  s.dataType = f[at + 94];
  s.fileType = f[at + 95];
  for (int k = 0; k < 4; ++k) s.tInfo[k] = Get16(f, at + 96 + 2 * k);
  const std::size_t lines = f[at + 104];
  s.flags = f[at + 105];
  s.tInfoS = Text(f, at + 106, 22);
  std::size_t end = at;
  if (lines) {
    // Two comment lines make a block of 5 + 128 = 133 bytes. The test at < block comes first, as
    // at - block would otherwise wrap around.
    const std::size_t block = 5 + kCommentLine * lines;
    if (at < block || std::memcmp(&f[at - block], "COMNT", 5) != 0)
      throw Error(name + ": SAUCE record names " + std::to_string(lines) +
                  " comment lines, but no COMNT block of that size stands before it");
    end = at - block;
    for (std::size_t k = 0; k < lines; ++k) s.comments.push_back(Text(f, end + 5 + kCommentLine * k, kCommentLine));
  }
  // Removes one mark only, the one WithSauce adds, so data that itself ends in 1Ah keeps its own
  // byte.
  if (end > 0 && f[end - 1] == 0x1A) --end;
  return {Bytes(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(end)), s};
}

}  // namespace assetc
