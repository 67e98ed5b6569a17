// PC Screen Font files, the console fonts of Linux: PSF1 (magic 36h 04h) and
// PSF2 (magic 72h B5h 4Ah 86h), optionally with a table of the Unicode code
// points each glyph shows.

#include <zlib.h>

#include <algorithm>

#include "render/cp437.h"
#include "tools/assetc/detail.h"

namespace assetc {

namespace {

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

}  // namespace

std::array<std::uint8_t, 4096> ParsePsf(const std::vector<std::uint8_t>& d, const std::string& name,
                                        bool only256) {
  std::size_t glyphs = 0, height = 0, width = 0, bytesPerGlyph = 0, offset = 0;
  bool hasTable = false, psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    std::uint8_t mode = d[2];
    glyphs = (mode & 0x01) ? 512 : 256;
    hasTable = (mode & 0x06) != 0;
    height = d[3];
    width = 8;
    bytesPerGlyph = height;
    offset = 4;
  } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    psf2 = true;
    offset = Le32(d, 8);
    // The header's own size: its 32 bytes at least, and within the file.
    if (offset < 32)
      throw Error(name + ": the PSF2 header says it is " + std::to_string(offset) + " bytes long, less than its 32");
    if (offset > d.size())
      throw Error(name + ": the PSF2 header says it is " + std::to_string(offset) + " bytes long, past the end of the " +
                  std::to_string(d.size()) + "-byte file");
    hasTable = Le32(d, 12) & 1;
    glyphs = Le32(d, 16);
    bytesPerGlyph = Le32(d, 20);
    height = Le32(d, 24);
    width = Le32(d, 28);
  } else {
    throw Error(name + ": not a PSF1 or PSF2 font");
  }
  if (width != 8 || height != 16 || glyphs < 256 || (only256 && glyphs != 256))
    throw Error(name + ": need 256 glyphs of 8x16, found " + std::to_string(glyphs) + " of " +
                std::to_string(width) + "x" + std::to_string(height));
  // A glyph of 8x16 is 16 bytes, a row a byte: a header that says otherwise lies.
  if (bytesPerGlyph != 16)
    throw Error(name + ": the PSF2 header gives glyphs of 8x16 " + std::to_string(bytesPerGlyph) +
                " bytes each; 8x16 is 16 bytes");
  if (d.size() < offset + glyphs * bytesPerGlyph) throw Error(name + ": file is cut short");

  // The code points each glyph stands for, from the table after the glyphs.
  std::vector<std::vector<char32_t>> shows(glyphs);
  if (hasTable) {
    std::size_t p = offset + glyphs * bytesPerGlyph;
    for (std::size_t g = 0; g < glyphs && p < d.size(); ++g) {
      bool sequence = false;  // multi-code-point sequences are not single characters
      if (!psf2) {
        while (p + 1 < d.size()) {
          std::uint16_t v = static_cast<std::uint16_t>(d[p] | (d[p + 1] << 8));
          p += 2;
          if (v == 0xFFFF) break;
          if (v == 0xFFFE) sequence = true;
          else if (!sequence) shows[g].push_back(v);
        }
      } else {
        std::string utf8;
        auto flush = [&] {
          if (!sequence)
            for (char32_t u : detail::DecodeUtf8(utf8, name + ": Unicode table")) shows[g].push_back(u);
          utf8.clear();
        };
        while (p < d.size()) {
          std::uint8_t b = d[p++];
          if (b == 0xFF) break;
          if (b == 0xFE) {
            flush();
            sequence = true;
          } else {
            utf8 += static_cast<char>(b);
          }
        }
        flush();
      }
    }
  }
  auto has = [&](std::size_t g, char32_t u) {
    return std::find(shows[g].begin(), shows[g].end(), u) != shows[g].end();
  };

  std::array<std::uint8_t, 4096> out{};
  for (int c = 0; c < 256; ++c) {
    std::size_t g = static_cast<std::size_t>(c);
    char32_t u = cp437::toUnicode[c];
    if (hasTable && !has(g, u)) {
      for (std::size_t k = 0; k < glyphs; ++k)
        if (has(k, u)) {
          g = k;
          break;
        }
    }
    std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(offset + g * bytesPerGlyph), 16,
                out.begin() + 16 * c);
  }
  return out;
}

std::vector<std::uint8_t> Unpacked(const std::vector<std::uint8_t>& d, const std::string& name) {
  if (d.size() < 2 || d[0] != 0x1F || d[1] != 0x8B) return d;
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw Error(name + ": cannot unpack (zlib)");
  std::vector<std::uint8_t> out;
  std::uint8_t buf[16384];
  z.next_in = const_cast<Bytef*>(d.data());
  z.avail_in = static_cast<uInt>(d.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END || z.avail_in > 0) {
    if (rc == Z_STREAM_END) {
      if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B) break;  // trailing bytes
      inflateReset(&z);  // gzip files may hold several members, one after another
    }
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      throw Error(name + ": damaged gzip data");
    }
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    // A small compressed file can unpack to any size.
    if (static_cast<long long>(out.size()) > kMaxSourceBytes) {
      inflateEnd(&z);
      throw ReadError(name, "unpacks to more than " + std::to_string(kMaxSourceBytes >> 20) + " MiB");
    }
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      throw Error(name + ": damaged gzip data (cut short)");
    }
  }
  inflateEnd(&z);
  return out;
}

std::array<std::uint8_t, 4096> ReadPsfFile(const std::string& path) {
  const std::string text = ReadFile(path);
  return ParsePsf(Unpacked(std::vector<std::uint8_t>(text.begin(), text.end()), path), path);
}

}  // namespace assetc
