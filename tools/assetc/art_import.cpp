// Screens and fonts brought back from the scene's formats, checked before any
// source is written.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "render/cp437.h"
#include "tools/assetc/art.h"
#include "tools/assetc/detail.h"

namespace assetc {

namespace {

// The rules every screen meets, with the place of the first cell that breaks one.
void CheckScreen(const Screen& s, const std::string& name) {
  // Turns a cell index into the 1-based place a message shows: n = 81 is col 2 row 2.
  auto at = [&](int n) {
    return name + ": col " + std::to_string(n % 80 + 1) + " row " + std::to_string(n / 80 + 1) + ": ";
  };
  for (int n = 0; n < 2000; ++n) {
    if (s[2 * n] < 32)
      throw Error(at(n) + "character code " + std::to_string(s[2 * n]) + " is below 32");
    if (s[2 * n + 1] & 0x80)
      throw Error(at(n) + "attribute " + detail::Hex2(s[2 * n + 1]) +
                  " sets bit 7 (blink, or a bright background in iCE colours); backgrounds are 0-7");
  }
  // The last two cells of the bottom row, columns 79 and 80 of row 25. The loop above has passed
  // them as ordinary cells; here only a blank in 0Fh will do.
  for (int n : {1998, 1999})
    if (s[2 * n] != 32 || s[2 * n + 1] != 0x0F)
      throw Error(at(n) + "cell " + std::to_string(n) + " must be a blank (32) in attribute 0F, found " +
                  detail::DescribeChar(s[2 * n]) + " in attribute " + detail::Hex2(s[2 * n + 1]));
}

// The shortest text whose endless repetition, from offset 16 * slot, gives
// rows 16-31 of every slot except 0, 32 and 255.
std::vector<std::uint8_t> TailText(const Font& f, const std::string& name) {
  // p counts the 4096 bytes of all the lower halves in slot order, 16 a slot, so p / 16 is the
  // slot. The three exempt slots put no demand on the text.
  auto known = [](std::size_t p) {
    std::size_t c = p / 16;
    return c != 0 && c != 32 && c != 255;
  };
  // Lengths are tried upwards, so the first that fits is the shortest. At 4096 each p has an entry
  // of its own and no two can clash.
  for (std::size_t len = 1; len <= 4096; ++len) {
    // -1 marks a position no slot has fixed yet; int is used because every byte value is a
    // possible font row.
    std::vector<int> text(len, -1);
    bool fits = true;
    for (std::size_t p = 0; p < 4096 && fits; ++p) {
      if (!known(p)) continue;
      // For p = 35, slot 2 and row 3 of its lower half, this reads f[64 + 16 + 3] = f[83]. With a
      // length of 5 it must agree with text[0].
      int v = f[32 * (p / 16) + 16 + p % 16];
      int& t = text[p % len];
      if (t >= 0 && t != v) fits = false;
      t = v;
    }
    if (!fits) continue;
    std::vector<std::uint8_t> out;
    // A position that only exempt slots reach is free, and is written as a space.
    for (int v : text) out.push_back(static_cast<std::uint8_t>(v < 0 ? 32 : v));
    return out;
  }
  throw Error(name + ": rows 16-31 cannot be written as a tail");
}

}  // namespace

Screen ImportScreen(const Bytes& file, const std::string& name, ScreenFormat format) {
  // The record comes off first, since the readers take only the format's own bytes. It is kept for
  // the view test and for ReadBin, which checks the width in it.
  SauceSplit split = SplitSauce(file, name);
  if (split.record)
    for (const auto& line : split.record->comments)
      if (line.rfind(kViewMark, 0) == 0) throw Error(name + ": " + line);
  Screen s{};
  switch (format) {
    case ScreenFormat::xbin: s = ReadXBin(split.data, name); break;
    case ScreenFormat::bin: s = ReadBin(split.data, name, split.record); break;
    case ScreenFormat::ansi: s = ReadAnsi(split.data, name); break;
  }
  // Runs after all three readers, so a screen meets the same rules whichever format it came in.
  CheckScreen(s, name);
  return s;
}

Glyphs ImportGlyphs(const Bytes& file, const std::string& name) {
  Glyphs g{};
  if (HasExtension(name, ".f16")) {
    g = ReadF16(file, name);
  } else if (HasExtension(name, ".psf") || HasExtension(name, ".psf.gz")) {
    // The final argument refuses a font of more than 256 glyphs instead of accepting it.
    g = ParsePsf(Unpacked(file, name), name, true);
  } else if (HasExtension(name, ".xb")) {
    g = ReadXBinFont(SplitSauce(file, name).data, name);
  } else {
    throw Error(name + ": not a font file this takes (.psf, .psf.gz, .f16 or the font of an .xb)");
  }
  // The same three slots that TailText leaves out of its match.
  for (int c : {0, 32, 255})
    for (int r = 0; r < 16; ++r)
      if (g[16 * c + r])
        throw Error(name + ": glyph " + std::to_string(c) + " has dots; slots 0, 32 and 255 must be blank");
  return g;
}

// The upper rows come from `g` and the tail from `stored`. The title serves both as the heading
// comment and as the name in refusals.
std::string FontSource(const Glyphs& g, const Font& stored, const std::string& title) {
  std::string out = "# " + title + "\n\n";
  for (int c = 0; c < 256; ++c) {
    out += "glyph " + std::to_string(c) + "\n";
    for (int r = 0; r < 16; ++r) {
      // Bit 7 is the leftmost dot: a row byte of 81h gives "#......#".
      for (int k = 0; k < 8; ++k) out += (g[16 * c + r] & (0x80 >> k)) ? '#' : '.';
      out += '\n';
    }
    out += '\n';
  }
  out += "tail \"";
  for (std::uint8_t b : TailText(stored, title)) {
    std::string u = detail::EncodeUtf8(cp437::toUnicode[b]);
    // Quote and backslash are the two characters Lexer::Quoted accepts after a backslash.
    if (b == '"' || b == '\\') out += '\\';
    if (b == 0) throw Error(title + ": rows 16-31 hold a zero byte, which a tail cannot spell");
    out += u;
  }
  out += "\"\n";
  return out;
}

Bytes ReadBytes(const std::string& path) {
  // ReadFile brings its limits along: a regular file of at most kMaxSourceBytes.
  std::string s = ReadFile(path);
  return Bytes(s.begin(), s.end());
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  // The temporary file sits beside its target, because a rename cannot cross file systems. The
  // process id keeps two runs writing the same path from sharing it.
  const std::string temp = path + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary);
    out << bytes;
    // Flushing brings out a failed open or write before the rename can replace the old file. The
    // end of the block then closes the stream, so the rename acts on a closed file.
    if (!out.flush()) {
      std::remove(temp.c_str());
      throw Error(path + ": cannot be written");
    }
  }
  std::error_code ec;
  // The form with an error code does not throw, which leaves room to remove the temporary file
  // before the refusal.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    throw Error(path + ": cannot be written (" + ec.message() + ")");
  }
}

}  // namespace assetc
