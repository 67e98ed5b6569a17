#include "terminal/pixels/kitty_encoder.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace terminal {
namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::uint8_t* in, std::size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < size; i += 3) {
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i < size) {
    std::uint32_t v = std::uint32_t{in[i]} << 16;
    if (i + 1 < size) v |= std::uint32_t{in[i + 1]} << 8;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A rectangle's dots, deflated and in base64, as kitty's o=z payload. The
// stream and both buffers are kept from one picture to the next: a whole
// picture is over a megabyte, and buffers made afresh for each would be new
// pages to fault in and clear at every frame of a fade, and a zlib stream set
// up afresh allocates and clears its window and hash tables each time.
class Packer {
 public:
  // A raw stream (negative window bits): the zlib header and the Adler-32
  // check around it are written here (see Payload).
  Packer() { ready_ = deflateInit2(&z_, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Packer() {
    if (ready_) deflateEnd(&z_);
  }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  std::string Payload(const PixelImage& p, const Rect& r) {
    const std::size_t line = static_cast<std::size_t>(r.width) * 3;
    const std::size_t size = line * r.height;
    // Rows of the whole width are one run of the picture's own bytes;
    // others are gathered. Grown, never shrunk: a buffer shrunk for a part
    // would be cleared again as it grows back for the next whole picture.
    const std::uint8_t* in = p.At(r.x, r.y);
    if (r.width != p.width) {
      if (raw_.size() < size) raw_.resize(size);
      for (int y = 0; y < r.height; ++y) std::memcpy(&raw_[y * line], p.At(r.x, r.y + y), line);
      in = raw_.data();
    }
    if (!ready_ || deflateReset(&z_) != Z_OK) return {};
    const std::size_t bound = deflateBound(&z_, static_cast<uLong>(size)) + 6;
    if (packed_.size() < bound) packed_.resize(bound);
    // The zlib header: deflate, a 32 KB window, the fastest level; the
    // check bits make it a multiple of 31.
    packed_[0] = 0x78;
    packed_[1] = 0x01;
    z_.next_in = const_cast<Bytef*>(in);  // zlib's API takes no const; it only reads
    z_.avail_in = static_cast<uInt>(size);
    z_.next_out = packed_.data() + 2;
    z_.avail_out = static_cast<uInt>(bound - 6);
    if (deflate(&z_, Z_FINISH) != Z_STREAM_END) return {};
    std::size_t end = bound - 4 - z_.avail_out;
    const uLong check = RowsAdler32(in, line, r.height);
    for (int shift = 24; shift >= 0; shift -= 8) packed_[end++] = static_cast<std::uint8_t>(check >> shift);
    return Base64(packed_.data(), end);
  }

 private:
  // The Adler-32 of `rows` rows of `line` bytes one after another. A picture
  // scaled to cells taller than the card's repeats some rows: a row the same
  // as the one before is not summed again but combined.
  static uLong RowsAdler32(const std::uint8_t* in, std::size_t line, int rows) {
    uLong total = adler32(0, nullptr, 0), row = total;
    for (int y = 0; y < rows; ++y) {
      const std::uint8_t* at = in + static_cast<std::size_t>(y) * line;
      if (y == 0 || std::memcmp(at, at - line, line) != 0) row = adler32(adler32(0, nullptr, 0), at, static_cast<uInt>(line));
      total = adler32_combine(total, row, static_cast<z_off_t>(line));
    }
    return total;
  }

  // Level 1: the pictures are runs of a few colours, which even the fastest
  // level packs tightly; the higher ones cost time on every frame.
  static constexpr int kLevel = 1;
  z_stream z_{};
  bool ready_ = false;
  std::vector<std::uint8_t> raw_, packed_;
};

std::string Payload(const PixelImage& p, const Rect& r) {
  thread_local Packer packer;
  return packer.Payload(p, r);
}

std::string Chunked(const std::string& keys, const std::string& payload) {
  std::string out;
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kKittyChunk) {
    const bool last = at + kKittyChunk >= payload.size();
    out += "\x1b_G";
    // The first chunk carries the keys; the ones after it only m.
    if (at == 0) out += keys + ",";
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, kKittyChunk);
    out += "\x1b\\";
    if (last) break;
  }
  return out;
}

std::string Id(int id = kKittyImageId) { return "i=" + std::to_string(id); }

}  // namespace

std::string KittyImage(const PixelImage& p, int columns, int rows) {
  const std::string keys = "a=T,f=24,o=z,q=2,C=1," + Id() + ",p=1,s=" + std::to_string(p.width) +
                           ",v=" + std::to_string(p.height) + ",c=" + std::to_string(columns) +
                           ",r=" + std::to_string(rows);
  return Chunked(keys, Payload(p, {0, 0, p.width, p.height}));
}

std::string KittyPart(const PixelImage& p, const Rect& r) {
  // a=f with r=1 edits the image's first (and only) frame in place. A frame
  // edit cut into chunks loses its place in kitty (the chunks after the first
  // replace the whole image), so a part goes as strips of one chunk each.
  const std::string keys = "a=f,r=1,f=24,o=z,q=2," + Id() + ",x=" + std::to_string(r.x) + ",y=" + std::to_string(r.y) +
                           ",s=" + std::to_string(r.width) + ",v=" + std::to_string(r.height);
  const std::string payload = Payload(p, r);
  if (payload.size() <= kKittyChunk || r.height == 1) return Chunked(keys, payload);
  const int top = r.height / 2;
  return KittyPart(p, {r.x, r.y, r.width, top}) + KittyPart(p, {r.x, r.y + top, r.width, r.height - top});
}

std::string KittyPlaced(const PixelImage& p, const Rect& r, int columns, int rows, int id, int z) {
  const std::string keys = "a=T,f=24,o=z,q=2,C=1," + Id(id) + ",p=1,z=" + std::to_string(z) +
                           ",s=" + std::to_string(r.width) + ",v=" + std::to_string(r.height) +
                           ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows);
  return Chunked(keys, Payload(p, r));
}

std::string KittyDelete(int id) { return "\x1b_Ga=d,d=I,q=2," + Id(id) + "\x1b\\"; }

}  // namespace terminal
