// Terminal input as it arrives: bursts of bytes, some followed by a pause
// long enough for the host to give up waiting for the rest of a sequence.
// Time is an input of the decoder only through Timeout, which the host
// calls between two reads, never inside one: when nothing came for its wait,
// or when a held control string's moment from its opener is over however
// fast bytes still come. A pause here stands for either.
// The input's first byte picks the terminal's character set (UTF-8, code
// page 437 itself, Latin-1, or Shift JIS and GB18030, codesets of several
// bytes a character, through iconv) and whether a cursor report is awaited;
// then comes a list of records, a header byte (bits 0-6 the burst's length,
// bit 7 a pause after it) and the burst. The same stream is decoded three
// ways: every byte between two pauses in one read, each burst as one read,
// and one byte a read. A terminal's reads split input anywhere, so all three
// must give the same key codes; nothing held may grow past the longest key
// sequence (the longest control string while one is held), and every
// extended key is a 0 and a scan code the keyboard has.
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

struct Burst {
  std::string bytes;
  bool pauseAfter = false;
};

std::vector<Burst> Parse(const std::uint8_t* data, std::size_t size) {
  std::vector<Burst> bursts;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t header = data[at++];
    const std::size_t n = std::min<std::size_t>(header & 0x7F, size - at);
    bursts.push_back({std::string(reinterpret_cast<const char*>(data + at), n), (header & 0x80) != 0});
    at += n;
  }
  return bursts;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The host calls Timeout only when something is held and nothing came for
// the escape wait.
void Pause(terminal::KeyDecoder& d, std::vector<std::uint8_t>& codes) {
  if (d.Pending()) d.Timeout(codes);
  Check(!d.Pending() && !d.HoldsString());
}

void Feed(terminal::KeyDecoder& d, const std::string& bytes, std::vector<std::uint8_t>& codes) {
  d.Feed(bytes, codes);
  Check(d.Held() <= (d.HoldsString() ? terminal::KeyDecoder::kLongestString : terminal::KeyDecoder::kLongestSequence));
}

// The scan codes behind a 0: Ctrl+@ (3), Shift+Tab (15), F1-F10 (59-68),
// Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del (71-83), F11, F12;
// Alt with a letter (the keyboard's rows Q-P 10h-19h, A-L 1Eh-26h, Z-M
// 2Ch-32h) or a digit (1-9 and 0: 78h-81h).
bool IsScan(std::uint8_t s) {
  if ((s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) || (s >= 0x2C && s <= 0x32) || (s >= 0x78 && s <= 0x81))
    return true;
  switch (s) {
    case 3: case 15: case 71: case 72: case 73: case 75: case 77: case 79: case 80: case 81: case 82: case 83:
    case 133: case 134:
      return true;
    default:
      return s >= 59 && s <= 68;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  struct Terminal {
    terminal::Charset charset;
    const char* codeset;
  };
  static const Terminal kTerminals[] = {
      {terminal::Charset::kUtf8, "UTF-8"},          {terminal::Charset::kCp437, "IBM437"},
      {terminal::Charset::kOther, "ISO-8859-1"},    {terminal::Charset::kOther, "SHIFT_JIS"},
      {terminal::Charset::kOther, "GB18030"},
  };
  const Terminal& t = kTerminals[(data[0] & 0x7F) % std::size(kTerminals)];
  const bool reportAwaited = (data[0] & 0x80) != 0;
  const std::vector<Burst> bursts = Parse(data + 1, size - 1);

  std::vector<std::uint8_t> whole, byBurst, byByte;
  terminal::KeyDecoder a, b, c;
  for (terminal::KeyDecoder* d : {&a, &b, &c}) {
    d->SetCharset(t.charset, t.codeset);
    if (reportAwaited) d->AwaitCursorReport();
  }
  std::string sincePause;
  for (const Burst& burst : bursts) {
    sincePause += burst.bytes;
    Feed(b, burst.bytes, byBurst);
    for (char ch : burst.bytes) Feed(c, std::string(1, ch), byByte);
    if (burst.pauseAfter) {
      Feed(a, sincePause, whole);
      sincePause.clear();
      Pause(a, whole);
      Pause(b, byBurst);
      Pause(c, byByte);
    }
  }
  Feed(a, sincePause, whole);
  Pause(a, whole);
  Pause(b, byBurst);
  Pause(c, byByte);

  Check(whole == byBurst);
  Check(whole == byByte);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] != 0) continue;
    Check(i + 1 < whole.size() && IsScan(whole[i + 1]));
    ++i;
  }
  return 0;
}
