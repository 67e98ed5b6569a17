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
  Packer() { ready_ = deflateInit(&z_, kLevel) == Z_OK; }
  ~Packer() {
    if (ready_) deflateEnd(&z_);
  }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  std::string Payload(const PixelImage& p, const Rect& r) {
    const std::size_t line = static_cast<std::size_t>(r.width) * 3;
    raw_.resize(line * r.height);
    for (int y = 0; y < r.height; ++y) std::memcpy(&raw_[y * line], p.At(r.x, r.y + y), line);
    if (!ready_ || deflateReset(&z_) != Z_OK) return {};
    packed_.resize(deflateBound(&z_, static_cast<uLong>(raw_.size())));
    z_.next_in = raw_.data();
    z_.avail_in = static_cast<uInt>(raw_.size());
    z_.next_out = packed_.data();
    z_.avail_out = static_cast<uInt>(packed_.size());
    if (deflate(&z_, Z_FINISH) != Z_STREAM_END) return {};
    return Base64(packed_.data(), packed_.size() - z_.avail_out);
  }

 private:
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
