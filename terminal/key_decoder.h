#pragma once
// Terminal input to the key codes a DOS program reads with getch: a plain key
// is its ASCII (or code page 437) code, an extended key a 0 followed by its
// scan code. Input arrives in arbitrary pieces; a sequence cut by a read waits
// for the rest. The terminal's forms differ (xterm and VTE, tmux, the Linux
// console, rxvt); all are accepted, modifiers included (Ctrl+Up is Up, as the
// programs know no modified keys). A lone Escape is only known as one when
// nothing follows it for a moment: the host calls Timeout then. Mouse
// reports and the terminal's answers are taken whole and dropped, the
// control strings among them (OSC, DCS, APC, PM, SOS: a colour or title
// answer) up to their BEL or ST; a letter with a combining accent after it
// is the accented letter.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/pc_keys.h"
#include "terminal/charset_output.h"

namespace terminal {

// The PC keyboard's scan codes, one table for every host.
using enum machine::Scan;

// Bytes held from an Escape on are a sequence begun past doubt: a CSI with
// a byte after its bracket, an SS3 with a modifier, a control string (OSC,
// DCS, APC, PM, SOS) with a byte of its body.
bool BegunSequence(std::string_view held);

class KeyDecoder {
 public:
  // The longest key sequence a terminal sends is well under this (a modified
  // function key with xterm's other-keys form, a mouse report with four-digit
  // places); an escape sequence that grows longer is no key and is dropped
  // up to its final byte, so nothing held grows with what is typed.
  static constexpr std::size_t kLongestSequence = 64;
  // A terminal's control strings are short answers; one that runs longer
  // without its end is no answer (an Alt+] typed, say), and what follows
  // this many bytes of it is read as keys again. Its bytes are counted, not
  // held.
  static constexpr std::size_t kLongestString = 4096;

  // Appends the codes of every complete key in `data` to `codes`.
  void Feed(const char* data, std::size_t size, std::vector<std::uint8_t>& codes);
  void Feed(const std::string& data, std::vector<std::uint8_t>& codes) { Feed(data.data(), data.size(), codes); }
  // Bytes are held back: an Escape, or the start of a sequence or character.
  bool Pending() const { return !held_.empty() || dropping_ || inString_; }
  // The bytes held back now; never more than kLongestSequence.
  std::size_t Held() const { return held_.size(); }
  // Nothing followed: a lone Escape is the Escape key, anything else cut
  // short is dropped.
  void Timeout(std::vector<std::uint8_t>& codes);
  // Characters come in this character set (UTF-8 unless told).
  void SetCharset(Charset charset, const std::string& codeset);
  // The host asked where the cursor is and the answer may still come: the
  // next cursor report is taken as that answer, never as a key.
  void AwaitCursorReport() { reportAwaited_ = true; }
  // What is held is a letter that an accent may still follow: a short wait
  // is enough, as a terminal sends the two together.
  bool HoldsLetter() const;
  // What is held is a sequence begun past doubt: a CSI or SS3 with a
  // parameter, a mouse report, a control string with a byte of its body.
  // Its rest may come late (a slow link splits what a terminal sends), and
  // is waited for longer than for what may be a lone Escape or an Alt key.
  bool HoldsBegunSequence() const;

 private:
  std::string held_;
  bool dropping_ = false;  // inside an overlong sequence, up to its final byte
  bool inString_ = false;  // inside a control string, up to its BEL or ST
  std::size_t stringBytes_ = 0;  // of its body so far
  bool reportAwaited_ = false;
  std::shared_ptr<const class KeyCharset> charset_;
};

}  // namespace terminal
