/*
 * Builds the animation chunk by chunk in memory. A picture's length is known only when the next
 * one arrives, so Frame parks each in pending_ and has Flush encode the one before it; End flushes
 * the last. Flush cuts the picture down to what differs from shown_, and Chunk appends the result
 * to body_. The frame count belongs ahead of the frames, so End builds the header chunks last,
 * joins everything and writes the file in one go.
 */
#include "tools/share/apng_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "render/text_mode.h"

namespace share {

namespace {

constexpr int kWidth = render::textWidth;
constexpr int kHeight = render::textHeight;
constexpr std::uint32_t kLongestDelay = 0xFFFF;  // delay_num is 16 bits

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}

struct Rect {
  int x = 0, y = 0, w = kWidth, h = kHeight;
};

// The smallest rectangle holding every pixel that differs; one pixel when none does.
Rect Changed(const monitor::Picture& a, const monitor::Picture& b) {
  // The bounds start inside out, so the first differing pixel sets all four, and right stays at -1
  // when the pictures are equal. Differences in columns 8 to 15 of rows 16 to 31 give {8, 16, 8,
  // 16}.
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* pa = &a[static_cast<std::size_t>(y) * kWidth * 3];
    const std::uint8_t* pb = &b[static_cast<std::size_t>(y) * kWidth * 3];
    if (std::memcmp(pa, pb, kWidth * 3) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < kWidth; ++x)
      if (std::memcmp(pa + x * 3, pb + x * 3, 3) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The rectangle's rows, each with filter type 1 (the difference from the
// pixel to the left), deflated.
std::string Deflated(const monitor::Picture& rgb, const Rect& r) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(r.h) * (r.w * 3 + 1));
  for (int y = r.y; y < r.y + r.h; ++y) {
    raw.push_back(1);
    const std::uint8_t* row = &rgb[(static_cast<std::size_t>(y) * kWidth + r.x) * 3];
    // Three bytes back is the same colour of the pixel to the left; the rectangle's first pixel
    // has no such neighbour and is stored as it is. The difference wraps at 256: a 10 after a 250
    // is stored as 16.
    for (int i = 0; i < r.w * 3; ++i) raw.push_back(static_cast<char>(row[i] - (i >= 3 ? row[i - 3] : 0)));
  }
  // compressBound is the worst case, so the buffer can't be too small. compress2 takes size as the
  // room available and leaves the length used in it, hence the resize.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6) != Z_OK)
    throw std::runtime_error("deflate failed");
  out.resize(size);
  return out;
}

}  // namespace

ApngWriter::ApngWriter(const std::string& path, bool loop)
    : out_(std::make_unique<OutputFile>(path)), loop_(loop) {}

void ApngWriter::Chunk(const char type[4], const std::string& data) {
  Put32(body_, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so it starts after the four length
  // bytes.
  const std::size_t start = body_.size();
  body_.append(type, 4);
  body_ += data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body_.data() + start),
                          static_cast<uInt>(body_.size() - start));
  Put32(body_, static_cast<std::uint32_t>(crc));
}

void ApngWriter::Frame(std::int64_t n, const monitor::Picture& picture, const machine::Machine&) {
  if (pendingFrom_ >= 0) Flush(n);
  pending_ = picture;
  pendingFrom_ = n;
}

// The pending picture as one frame lasting until `untilRefresh` (more than
// one when that is longer than a delay can say: the rest as frames that
// change nothing).
void ApngWriter::Flush(std::int64_t untilRefresh) {
  std::int64_t left = untilRefresh - pendingFrom_;
  // shown_ is empty only before the first frame, which has to cover the whole canvas because it
  // goes out as IDAT, the PNG's plain image.
  const bool first = shown_.empty();
  Rect r = first ? Rect{} : Changed(shown_, pending_);
  std::string data = Deflated(pending_, r);
  do {
    // A picture held for 70000 refreshes becomes a frame of 65535 and a one-pixel frame of 4465.
    const auto delay = static_cast<std::uint16_t>(std::min<std::int64_t>(left, kLongestDelay));
    std::string fctl;
    // fcTL and fdAT share one run of numbers while IDAT carries none: the first frame uses 0, the
    // second 1 and 2.
    Put32(fctl, sequence_++);
    Put32(fctl, static_cast<std::uint32_t>(r.w));
    Put32(fctl, static_cast<std::uint32_t>(r.h));
    Put32(fctl, static_cast<std::uint32_t>(r.x));
    Put32(fctl, static_cast<std::uint32_t>(r.y));
    Put16(fctl, delay);
    Put16(fctl, monitor::kRefreshHz);
    fctl.push_back(0);  // dispose_op: none, the next frame is drawn over this one
    fctl.push_back(0);  // blend_op: source, the rectangle replaces what was there
    Chunk("fcTL", fctl);
    if (frames_ == 0) {
      Chunk("IDAT", data);
    } else {
      std::string fdat;
      Put32(fdat, sequence_++);
      Chunk("fdAT", fdat + data);
    }
    ++frames_;
    left -= delay;
    if (left > 0) {
      r = {0, 0, 1, 1};
      data = Deflated(pending_, r);
    }
  } while (left > 0);
  shown_ = std::move(pending_);
  pending_.clear();
}

void ApngWriter::End(std::int64_t endRefresh) {
  if (pendingFrom_ < 0) throw std::runtime_error(out_->path() + ": the run showed nothing");
  Flush(endRefresh);
  std::string head("\x89PNG\r\n\x1a\n", 8);
  std::string chunks;
  // Chunk can only append to body_, so the finished frames are set aside while the header chunks
  // are built there.
  std::swap(chunks, body_);
  std::string ihdr;
  Put32(ihdr, kWidth);
  Put32(ihdr, kHeight);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters, not interlaced
  Chunk("IHDR", ihdr);
  std::string actl;
  // Frames split off for a long delay count too, so this must come after the last Flush.
  Put32(actl, static_cast<std::uint32_t>(frames_));
  Put32(actl, loop_ ? 0 : 1);
  Chunk("acTL", actl);
  std::string file = head + body_ + chunks;
  body_.clear();
  Chunk("IEND", "");
  file += body_;
  out_->Write(file);
  out_->Commit();
}

}  // namespace share
