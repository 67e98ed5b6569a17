#include "door/telnet.h"

namespace door {
namespace {
constexpr unsigned char kSe = 240, kSb = 250, kWill = 251, kDont = 254, kNaws = 31;
// A subnegotiation longer than any a client sends is no window size.
constexpr std::size_t kLongestSub = 64;
}  // namespace

std::string TelnetEscape(const char* bytes, std::size_t size) {
  std::string out;
  out.reserve(size + size / 16);
  for (std::size_t i = 0; i < size; ++i) {
    out += bytes[i];
    if (static_cast<unsigned char>(bytes[i]) == kIac) out += bytes[i];
    // A CR on its own goes as CR NUL, which a client that is not in binary
    // mode must have (it takes the byte after a CR as part of it) and
    // every terminal passes over.
    if (bytes[i] == '\r' && (i + 1 == size || bytes[i + 1] != '\n')) out += '\0';
  }
  return out;
}

bool TelnetDecoder::TakeResized() {
  const bool r = resized_;
  resized_ = false;
  return r;
}

void TelnetDecoder::EndSub() {
  if (sub_.size() == 5 && static_cast<unsigned char>(sub_[0]) == kNaws) {
    auto at = [this](int i) { return static_cast<unsigned char>(sub_[static_cast<std::size_t>(i)]); };
    const int columns = at(1) << 8 | at(2), rows = at(3) << 8 | at(4);
    // 0 stands for "not told" (RFC 1073).
    if (columns > 0 && rows > 0 && (columns != columns_ || rows != rows_)) {
      columns_ = columns;
      rows_ = rows;
      resized_ = true;
    }
  }
  sub_.clear();
}

void TelnetDecoder::Feed(const char* data, std::size_t size, std::string& keys) {
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    switch (state_) {
      case State::kCr:
        state_ = State::kData;
        // CR LF and CR NUL are Enter; anything else after a CR is itself.
        if (c == '\n' || c == 0) break;
        [[fallthrough]];
      case State::kData:
        if (c == kIac) state_ = State::kIac;
        else {
          keys += static_cast<char>(c);
          if (c == '\r') state_ = State::kCr;
        }
        break;
      case State::kIac:
        if (c == kIac) {
          keys += static_cast<char>(c);
          state_ = State::kData;
        } else if (c >= kWill && c <= kDont) {
          state_ = State::kOption;
        } else if (c == kSb) {
          sub_.clear();
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // NOP, AYT, GA, a stray SE ...: nothing typed
        }
        break;
      case State::kOption: state_ = State::kData; break;
      case State::kSub:
        if (c == kIac) state_ = State::kSubIac;
        else if (sub_.size() < kLongestSub) sub_ += static_cast<char>(c);
        break;
      case State::kSubIac:
        if (c == kSe) {
          EndSub();
          state_ = State::kData;
        } else {
          // IAC IAC in a subnegotiation is a 255 of its data.
          if (c == kIac && sub_.size() < kLongestSub) sub_ += static_cast<char>(c);
          state_ = State::kSub;
        }
        break;
    }
  }
}

}  // namespace door
