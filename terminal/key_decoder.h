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
//
// A control string's opener is also what Alt+Shift+P, Alt+], Alt+_, Alt+^
// and Alt+Shift+X send. A terminal sends its answer in one burst, whole; a
// person types key by key. So a string is held, not dropped, until it ends,
// and is given back as keys (the opener the Alt key it is, the rest as typed)
// when it proves to be none: a byte no answer holds comes (a control key such
// as Enter, an Escape that is no ST), it grows past kLongestString, or the
// host calls Timeout, which it does once nothing came for a moment and at
// the latest a moment after the string began, however fast keys follow.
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

// The byte after an Escape that opens a control string: OSC, DCS, APC, PM, SOS.
bool StartsString(char c);

// How a control string at the front of `s` (its Escape and introducer)
// stands, looked at from byte `from` on (2, or where an earlier look at the
// same bytes stopped): still open (`end` where to look on), ended (`end`
// past its BEL or ST), or none (`end` at the byte that shows it: a control
// byte, an Escape that is no ST, a byte past the longest string).
struct StringScan {
  enum Kind { kOpen, kEnded, kNoString } kind;
  std::size_t end;
};
StringScan ScanString(std::string_view s, std::size_t from);

class KeyDecoder {
 public:
  // The longest key sequence a terminal sends is well under this (a modified
  // function key with xterm's other-keys form, a mouse report with four-digit
  // places); an escape sequence that grows longer is no key and is dropped
  // up to its final byte, so nothing held grows with what is typed.
  static constexpr std::size_t kLongestSequence = 64;
  // A terminal's control strings are short answers; one that runs longer
  // without its end is no answer (an Alt+] typed, then a paste) and is given
  // back as keys. What is held never grows past it.
  static constexpr std::size_t kLongestString = 4096;

  // Appends the codes of every complete key in `data` to `codes`.
  void Feed(const char* data, std::size_t size, std::vector<std::uint8_t>& codes);
  void Feed(const std::string& data, std::vector<std::uint8_t>& codes) { Feed(data.data(), data.size(), codes); }
  // Bytes are held back: an Escape, or the start of a sequence or character.
  bool Pending() const { return !held_.empty() || dropping_; }
  // The bytes held back now; never more than kLongestSequence, or
  // kLongestString while a control string is held.
  std::size_t Held() const { return held_.size(); }
  // A control string is held: the host gives it a moment from its opener on,
  // not from its latest byte.
  bool HoldsString() const { return inString_; }
  // Nothing followed, or a held string's moment is over: a lone Escape is
  // the Escape key, a held control string is given back as keys, anything
  // else cut short is dropped.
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
  // Whether held_ is a control string that has not ended, and how far it
  // was looked at.
  void GiveBackString(std::vector<std::uint8_t>& codes);
  bool inString_ = false;
  std::size_t stringScanned_ = 0;
  bool reportAwaited_ = false;
  std::shared_ptr<const class KeyCharset> charset_;
};

}  // namespace terminal
