#pragma once
// The telnet protocol on a caller's socket (RFC 854): a byte 255 (IAC) of
// the program's goes out doubled; coming in, commands (IAC with WILL, WONT,
// DO, DONT and an option, subnegotiations IAC SB ... IAC SE, and the
// two-byte ones) are taken out of the keys, a doubled IAC is one 255, and
// the CR LF or CR NUL that Enter sends on a telnet line is one CR. The
// window size a client reports (NAWS, RFC 1073) is kept.
#include <cstddef>
#include <string>

namespace door {

inline constexpr unsigned char kIac = 255;
// Asks the client to report its window size.
inline const std::string kAskWindowSize = "\xff\xfd\x1f";  // IAC DO NAWS

// `bytes` with every IAC doubled.
std::string TelnetEscape(const char* bytes, std::size_t size);
inline std::string TelnetEscape(const std::string& s) { return TelnetEscape(s.data(), s.size()); }

class TelnetDecoder {
 public:
  // Appends the keys among `data` to `keys`; a command cut by a read waits
  // for its rest.
  void Feed(const char* data, std::size_t size, std::string& keys);
  // The size the client last reported; 0 when it has reported none.
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // A new size came since the last call.
  bool TakeResized();

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac, kCr };
  void EndSub();
  State state_ = State::kData;
  std::string sub_;
  int columns_ = 0, rows_ = 0;
  bool resized_ = false;
};

}  // namespace door
