#include "terminal/key_decoder.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/pc_keys.h"
#include "render/cp437.h"
#include "terminal/key_charset.h"

namespace terminal {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr std::size_t kTooLong = static_cast<std::size_t>(-1);
constexpr std::size_t kLongest = KeyDecoder::kLongestSequence;

void Extended(std::vector<std::uint8_t>& codes, std::uint8_t scan) {
  codes.push_back(0);
  codes.push_back(scan);
}

// The key of a cursor-key or SS3 final byte; 0 when there is none.
std::uint8_t ScanOfFinal(unsigned char final) {
  switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF1 + 1;
    case 'R': return kScanF1 + 2;
    case 'S': return kScanF1 + 3;
    case 'Z': return kScanShiftTab;
    default: return 0;
  }
}

// ESC [ n ~ (VT220 editing and function keys, with rxvt's 7 and 8).
std::uint8_t ScanOfTilde(int n) {
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanIns;
    case 3: return kScanDel;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPgUp;
    case 6: return kScanPgDn;
    case 11: case 12: case 13: case 14: case 15: return static_cast<std::uint8_t>(kScanF1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<std::uint8_t>(kScanF1 + 5 + n - 17);
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
}

// CSI: ESC [ parameters (30h-3Fh) intermediates (20h-2Fh) final (40h-7Eh).
std::size_t ParseCsi(std::string_view s, std::vector<std::uint8_t>& codes, bool& reportAwaited) {
  if (s.size() < 3) return kIncomplete;
  if (s[2] == 'M') {  // an X10 mouse report: ESC [ M, then button, column and row as one byte each
    return s.size() < 6 ? kIncomplete : 6;
  }
  if (s[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A to E
    if (s.size() < 4) return kIncomplete;
    const unsigned char c = static_cast<unsigned char>(s[3]);
    if (c >= 'A' && c <= 'E') Extended(codes, static_cast<std::uint8_t>(kScanF1 + c - 'A'));
    return 4;
  }
  std::size_t i = 2;
  while (i < s.size() && i < kLongest && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t paramsEnd = i;
  while (i < s.size() && i < kLongest && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i >= kLongest) return kTooLong;
  if (i >= s.size()) return kIncomplete;
  const unsigned char final = static_cast<unsigned char>(s[i]);
  if (final < 0x40 || final > 0x7E) return i;  // broken off: drop what came so far
  const std::string_view params = s.substr(2, paramsEnd - 2);
  const bool privateMarker = !params.empty() && params[0] >= 0x3C;  // < = > ? : reports, mouse
  if (privateMarker || paramsEnd != i) return i + 1;
  int first = 0;
  for (char c : params) {
    if (c == ';' || c == ':') break;
    first = first * 10 + (c - '0');
    if (first > 9999) break;
  }
  if (final == 'R' && params.find(';') != std::string_view::npos) {
    // ESC [ row ; column R answers the host's question where the cursor is;
    // only ESC [ 1 ; modifier R is F3 with Shift, Alt or Ctrl.
    const std::string second(params.substr(params.find(';') + 1));
    const long modifier = std::strtol(second.c_str(), nullptr, 10);
    const bool modifiedF3 = first == 1 && modifier >= 2 && modifier <= 16;
    if (reportAwaited || !modifiedF3) {
      reportAwaited = false;
      return i + 1;
    }
  }
  std::uint8_t scan = 0;
  if (final == '~') {
    scan = ScanOfTilde(first);
  } else if (final >= 'P' && final <= 'S') {
    scan = params.empty() ? 0 : ScanOfFinal(final);  // bare CSI P-S is no key
  } else {
    scan = ScanOfFinal(final);
  }
  if (scan) Extended(codes, scan);
  return i + 1;
}

// SS3: ESC O [modifier digits] final.
std::size_t ParseSs3(std::string_view s, std::vector<std::uint8_t>& codes) {
  std::size_t i = 2;
  while (i < s.size() && i < kLongest && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= kLongest) return kTooLong;
  if (i >= s.size()) return kIncomplete;
  const unsigned char final = static_cast<unsigned char>(s[i]);
  if (final == 'M') {
    codes.push_back(13);  // keypad Enter in application mode
  } else if (final != 'Z') {
    if (const std::uint8_t scan = ScanOfFinal(final)) Extended(codes, scan);
  }
  return i + 1;
}

// Decodes the key at the front of `s`; returns the bytes used, kIncomplete, or
// kTooLong for the first kLongest bytes of a sequence that never ended there.
std::size_t ParseOne(std::string_view s, std::vector<std::uint8_t>& codes, bool& reportAwaited,
                     const KeyCharset& charset) {
  const unsigned char b = static_cast<unsigned char>(s[0]);
  if (b == kEsc) {
    if (s.size() < 2) return kIncomplete;
    const unsigned char c = static_cast<unsigned char>(s[1]);
    if (c == '[') return ParseCsi(s, codes, reportAwaited);
    if (c == 'O') return s.size() < 3 ? kIncomplete : ParseSs3(s, codes);
    if (c < 0x20 || c == 0x7F) {  // Escape, then a key of its own
      codes.push_back(27);
      return 1;
    }
    if (c >= 0x80) {  // Alt with a non-ASCII letter: no DOS key
      char32_t u;
      const std::size_t n = charset.Decode(s, 1, u);
      return n == kIncomplete ? kIncomplete : 1 + n;
    }
    // Alt with a letter or a digit: the BIOS's 0 and the key's scan code;
    // with anything else no DOS key.
    if (const std::uint8_t scan = machine::AltScanOf(c)) Extended(codes, scan);
    return 2;
  }
  if (b < 0x80) {
    if (b == 0x7F || b == 0x08) codes.push_back(8);  // either Backspace convention
    else if (b == 0x00) Extended(codes, 3);          // Ctrl+@, as the BIOS gives it
    else if (TakesAccents(static_cast<char32_t>(b))) {
      // A letter and a combining accent after it: the accented letter. The
      // letter waits for the byte after it, or for the pause that ends input.
      if (s.size() < 2) return kIncomplete;
      if (static_cast<unsigned char>(s[1]) < 0x80) {
        codes.push_back(b);
        return 1;
      }
      char32_t mark;
      const std::size_t n = charset.Decode(s, 1, mark);
      if (n == kIncomplete) return kIncomplete;
      const char32_t composed = Compose(static_cast<char32_t>(b), mark);
      if (!composed) {
        codes.push_back(b);
        return 1;
      }
      const int code = cp437::fromUnicode(composed);
      codes.push_back(code >= 0x80 ? static_cast<std::uint8_t>(code) : b);
      return 1 + n;
    } else codes.push_back(b);
    return 1;
  }
  if (charset.charset() == Charset::kCp437) {  // the byte is the code
    codes.push_back(b);
    return 1;
  }
  char32_t u;
  const std::size_t n = charset.Decode(s, 0, u);
  if (n == kIncomplete) return kIncomplete;
  const int code = machine::TypedCode(u);
  if (code > 0) codes.push_back(static_cast<std::uint8_t>(code));
  return n;
}

}  // namespace

void KeyDecoder::SetCharset(Charset charset, const std::string& codeset) {
  charset_ = std::make_shared<KeyCharset>(charset, codeset);
}

bool StartsString(char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

StringScan ScanString(std::string_view s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (i >= KeyDecoder::kLongestString) return {StringScan::kNoString, i};
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x07) return {StringScan::kEnded, i + 1};
    if (c == kEsc) {
      if (i + 1 >= s.size()) return {StringScan::kOpen, i};  // it may be the ST's first byte
      if (s[i + 1] == '\\') return {StringScan::kEnded, i + 2};
      return {StringScan::kNoString, i};
    }
    // No answer of a terminal holds a control byte; Enter, Tab or Backspace
    // typed after an Alt key does.
    if (c < 0x20 || c == 0x7F) return {StringScan::kNoString, i};
  }
  return {StringScan::kOpen, s.size()};
}

void KeyDecoder::Feed(const char* data, std::size_t size, std::vector<std::uint8_t>& codes) {
  if (!charset_) charset_ = std::make_shared<KeyCharset>();
  held_.append(data, size);
  const std::string_view s(held_);
  std::size_t at = 0;
  const bool wasInString = inString_;
  inString_ = false;
  while (at < s.size()) {
    if (dropping_) {
      // Parameter and intermediate bytes go on the sequence; a final byte
      // ends it and goes with it; anything else ends it and is read afresh.
      const unsigned char c = static_cast<unsigned char>(s[at]);
      if (c >= 0x20 && c <= 0x3F) {
        ++at;
        continue;
      }
      dropping_ = false;
      if (c >= 0x40 && c <= 0x7E) ++at;
      continue;
    }
    if (s[at] == static_cast<char>(kEsc) && at + 1 < s.size() && StartsString(s[at + 1])) {
      const StringScan scan = ScanString(s.substr(at), at == 0 && wasInString ? stringScanned_ : 2);
      if (scan.kind == StringScan::kOpen) {
        inString_ = true;
        stringScanned_ = scan.end;
        break;
      }
      if (scan.kind == StringScan::kEnded) {
        at += scan.end;
        continue;
      }
      // No string: its opener is the Alt key it is, what follows is keys.
      ParseOne(s.substr(at, 2), codes, reportAwaited_, *charset_);
      at += 2;
      continue;
    }
    const std::size_t used = ParseOne(s.substr(at), codes, reportAwaited_, *charset_);
    if (used == kIncomplete) break;
    if (used == kTooLong) {
      dropping_ = true;
      at += kLongest;
      continue;
    }
    at += used;
  }
  held_.erase(0, at);
}

bool KeyDecoder::HoldsLetter() const {
  return !dropping_ && !inString_ && !held_.empty() && TakesAccents(static_cast<unsigned char>(held_[0]));
}

bool BegunSequence(std::string_view held) {
  if (held.size() < 3 || held[0] != static_cast<char>(kEsc)) return false;
  if (held[1] == '[' || StartsString(held[1])) return true;  // parameters, a mouse report's M, a body
  return held[1] == 'O' && held[2] >= '0' && held[2] <= ';';  // SS3 with a modifier
}

bool KeyDecoder::HoldsBegunSequence() const {
  if (dropping_) return true;
  return BegunSequence(held_);
}

void KeyDecoder::GiveBackString(std::vector<std::uint8_t>& codes) {
  inString_ = false;
  ParseOne(std::string_view(held_).substr(0, 2), codes, reportAwaited_, *charset_);
  std::string rest = held_.substr(2);
  held_.clear();
  Feed(rest, codes);
}

void KeyDecoder::Timeout(std::vector<std::uint8_t>& codes) {
  // Each string given back leaves fewer bytes, which may open another.
  while (inString_) GiveBackString(codes);
  const bool lone = held_.size() == 1 && held_[0] == static_cast<char>(kEsc);
  if (lone) codes.push_back(27);
  if (HoldsLetter()) codes.push_back(static_cast<std::uint8_t>(held_[0]));  // no accent came
  held_.clear();
  dropping_ = false;
}

}  // namespace terminal
