#include "terminal/pixels/probe.h"

#include "dos/write_all.h"
#include "host/clock.h"
#include "terminal/key_decoder.h"
#include "terminal/tty.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace terminal {
namespace {

constexpr char kEsc = '\x1b';

std::vector<int> Numbers(const std::string& params) {
  std::vector<int> out;
  int n = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      any = true;
      if (n > 100000) n = 100000;
    } else if (c == ';') {
      out.push_back(any ? n : 0);
      n = 0;
      any = false;
    }
  }
  out.push_back(any ? n : 0);
  return out;
}

// The end of a CSI sequence from `at`, or npos while cut short; `bad` when a
// byte outside the CSI grammar ends it.
std::size_t CsiEnd(const std::string& s, std::size_t at, bool& bad) {
  bad = false;
  for (std::size_t i = at + 2; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (c < 0x20 || c > 0x3F) {
      bad = true;
      return i;
    }
  }
  return std::string::npos;
}

// ESC [ row ; column R: two numbers of at most six digits.
bool CursorReport(const std::string& s, std::size_t at, std::size_t end) {
  std::size_t i = at + 2;
  int numbers = 0;
  for (;;) {
    std::size_t digits = 0;
    while (i < end - 1 && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (digits == 0 || digits > 6) return false;
    ++numbers;
    if (numbers == 1 && i < end - 1 && s[i] == ';') ++i;
    else break;
  }
  return numbers == 2 && i == end - 1;
}

}  // namespace

std::string ProbeQueries(bool pixels, bool cterm) {
  std::string q = "\x1b[6n\x1b[>q\x1b[>c";
  if (pixels) q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t";
  if (cterm) q += "\x1b[<c";
  return q + "\x1b[c";
}

void ReplySorter::Reply(const std::string& seq) {
  if (seq.size() >= 2 && seq[1] == 'P') {
    // DCS > | name ST: XTVERSION's answer.
    if (seq.compare(2, 2, ">|") == 0) {
      const std::size_t end = seq.size() - (seq.back() == '\a' ? 1 : 2);
      if (end > 4) answers_.version = seq.substr(4, end - 4);
    }
    return;
  }
  if (seq.size() >= 2 && seq[1] == '_') {
    // ESC _ G keys ; message ST: the graphics answer to id 31.
    const std::size_t semi = seq.find(';');
    if (seq.size() > 3 && seq[2] == 'G' && semi != std::string::npos) {
      const std::string keys = seq.substr(3, semi - 3);
      const bool ours = keys == "i=31" || keys.rfind("i=31,", 0) == 0;
      if (ours && seq.compare(semi + 1, 2, "OK") == 0) answers_.kitty = true;
    }
    return;
  }
  if (seq.size() < 3 || seq[1] != '[') return;
  const char final = seq.back();
  const std::string params = seq.substr(2, seq.size() - 3);
  if (final == 'c' && !params.empty() && params[0] == '>') {
    answers_.secondary = Numbers(params.substr(1));
    return;
  }
  if (final == 'R') {
    const std::vector<int> v = Numbers(params);
    answers_.cursorRow = std::max(v[0], 1) - 1;
    answers_.cursorColumn = std::max(v[1], 1) - 1;
    return;
  }
  if (final == 'c' && !params.empty() && params[0] == '<') {
    // CTerm's own attributes: 1 loadable fonts, 3 a settable palette, 5 a
    // selectable font.
    const std::vector<int> v = Numbers(params.substr(1));
    auto has = [&v](int n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    answers_.ctermFonts = has(1) && has(5);
    answers_.ctermPalette = has(3);
    return;
  }
  if (final == 'c' && !params.empty() && params[0] == '=') {
    // CTerm (SyncTERM) answers the primary attributes as CSI = followed by
    // the codes of "CTerm" and its version: the round is over all the same.
    answers_.attributes = true;
    answers_.cterm = params.rfind("=67;84;101;114;109", 0) == 0;
    return;
  }
  if (final == 'c' && !params.empty() && params[0] == '?') {
    answers_.attributes = true;
    const std::vector<int> attrs = Numbers(params.substr(1));
    for (std::size_t i = 1; i < attrs.size(); ++i)  // the first is the terminal's class
      if (attrs[i] == 4) answers_.sixel = true;
    return;
  }
  if (final == 'n' && params == "0") {
    ++answers_.statusReports;
    return;
  }
  if (final == 't' && !params.empty() && params[0] != '?') {
    const std::vector<int> v = Numbers(params);
    if (v.size() != 3 || v[1] <= 0 || v[2] <= 0) return;
    if (v[0] == 6) {
      answers_.cellHeight = v[1];
      answers_.cellWidth = v[2];
    } else if (v[0] == 4) {
      answers_.areaHeight = v[1];
      answers_.areaWidth = v[2];
    }
  }
}

std::size_t ReplySorter::SkipRest(const char* data, std::size_t size) {
  std::size_t i = 0;
  if (skip_ == Skip::kAfterEscape) {
    // Only a CSI's rest is skipped: what follows an Escape key that opens
    // a string is a person's typing as often as an answer's, and keys are
    // never skipped to an end that may not come.
    skip_ = Skip::kNone;
    if (size > 0 && data[0] == '[') {
      skip_ = Skip::kToFinal;
      i = 1;
    }
  }
  while (i < size && skip_ == Skip::kToFinal) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c >= 0x20 && c <= 0x3F) {
      ++i;
    } else {
      if (c >= 0x40 && c <= 0x7E) ++i;  // the final byte ends it
      skip_ = Skip::kNone;
    }
  }
  return i;
}

void ReplySorter::Feed(const char* data, std::size_t size, std::string& keys) {
  const std::size_t skipped = SkipRest(data, size);
  held_.append(data + skipped, size - skipped);
  std::size_t at = 0;
  const std::string& s = held_;
  while (at < s.size()) {
    if (s[at] != kEsc) {
      const std::size_t next = s.find(kEsc, at);
      const std::size_t end = next == std::string::npos ? s.size() : next;
      keys.append(s, at, end - at);
      at = end;
      continue;
    }
    if (at + 1 >= s.size()) break;  // a lone Escape so far
    const char intro = s[at + 1];
    if (intro == '_' || intro == 'P' || intro == ']') {
      const StringScan scan = ScanString(std::string_view(s).substr(at), 2);
      if (scan.kind == StringScan::kOpen) break;
      if (scan.kind == StringScan::kEnded) {
        Reply(s.substr(at, scan.end));
        at += scan.end;
        continue;
      }
      // While the round's answers come, an Escape in a string is the next
      // answer cutting one short (an XTVERSION without its ST): the cut one
      // is dropped. Anything else that shows it no string gives it back as
      // keys, for the key decoder, which judges it alike.
      if (answersAwaited_ && s[at + scan.end] == kEsc) {
        at += scan.end;
        continue;
      }
      keys.append(s, at, 2);
      at += 2;
      continue;
    }
    if (intro == '[') {
      bool bad = false;
      const std::size_t end = CsiEnd(s, at, bad);
      if (end == std::string::npos) break;
      if (bad) {
        keys.append(s, at, end - at);
        at = end;
        continue;
      }
      // Reports end in c (attributes), t (window), n (status) or carry a
      // private marker; keys never do (ESC [ [ A is the Linux console's F1).
      const char final = s[end - 1];
      const char marker = end - at > 3 ? s[at + 2] : '\0';
      bool reply = final == 'c' || final == 't' || final == 'n' || marker == '?' || marker == '>' ||
                   marker == '=';
      if (final == 'R' && cursorAwaited_ && CursorReport(s, at, end)) {
        cursorAwaited_ = false;
        reply = true;
      }
      if (reply) {
        Reply(s.substr(at, end - at));
      } else {
        keys.append(s, at, end - at);
      }
      at = end;
      continue;
    }
    keys.append(s, at, 2);  // Alt+key, SS3 and the like: the key decoder's
    at += 2;
  }
  held_.erase(0, at);
}

bool ReplySorter::HoldsBegunSequence() const { return BegunSequence(held_); }

bool ReplySorter::HoldsString() const { return held_.size() >= 2 && held_[0] == kEsc && StartsString(held_[1]); }

void ReplySorter::Flush(std::string& keys) {
  // Only Escape sequences are held. A CSI cut by the line is dropped, and
  // what follows of it when it comes is dropped too; a lone Escape is the
  // key, unless what comes next shows it began a CSI. A string that did not
  // end in its moment came key by key: it is given back as keys.
  if (held_ == "\x1b") {
    keys += held_;
    skip_ = Skip::kAfterEscape;
  } else if (held_.size() >= 2 && held_[1] == '[') {
    skip_ = Skip::kToFinal;
  } else if (HoldsString()) {
    keys += held_;
  }
  held_.clear();
}

void ReplySorter::AnswersIn() {
  answersAwaited_ = false;
  if (HoldsString()) held_.clear();  // an answer the round's close cut short
}

void Probe::Feed(const std::string& data, std::uint64_t nowMs, std::string& keys) {
  sorter_.Feed(data, keys);
  Closed(nowMs);
}

bool Probe::Closed(std::uint64_t nowMs) {
  if (!closed_ && (sorter_.Answers().attributes || nowMs >= deadlineMs_)) {
    closed_ = true;
    sorter_.AnswersIn();
    final_ = sorter_.Answers();
    // Whatever a silent terminal said before the time ran out is not
    // trusted, but for where its cursor is, which a terminal answers first.
    if (!final_.attributes) {
      const TerminalAnswers said = final_;
      final_ = TerminalAnswers{};
      final_.cursorColumn = said.cursorColumn;
      final_.cursorRow = said.cursorRow;
    }
  }
  return closed_;
}

DrawingChoice ChooseDrawing(GraphicsSetting setting, bool multiplexer, const TerminalAnswers& a, int columns,
                            int rows, int xPixels, int yPixels) {
  if (setting == GraphicsSetting::kText) return {};
  if (setting == GraphicsSetting::kAuto && multiplexer) return {};
  int w = a.cellWidth, h = a.cellHeight;
  if ((w <= 0 || h <= 0) && a.areaWidth > 0 && a.areaHeight > 0 && columns > 0 && rows > 0) {
    w = a.areaWidth / columns;
    h = a.areaHeight / rows;
  }
  // The size report's pixels may count the window's border too; it is less
  // than a cell, so whole cells are what the division keeps.
  if ((w <= 0 || h <= 0) && xPixels > 0 && yPixels > 0 && columns > 0 && rows > 0) {
    w = xPixels / columns;
    h = yPixels / rows;
  }
  const bool known = w > 0 && h > 0;
  if (!known) {
    w = 9;  // the card's own cell
    h = 16;
  }
  switch (setting) {
    case GraphicsSetting::kKitty: return {Drawing::kKitty, w, h, known};
    case GraphicsSetting::kSixel: return {Drawing::kSixel, w, h, known};
    default: break;
  }
  if (a.kitty) return {Drawing::kKitty, w, h, known};
  // Sixel pictures are sized in pixels: without the cell's size they would
  // not cover the cells the text picture takes.
  if (a.sixel && known) return {Drawing::kSixel, w, h, known};
  return {};
}

StartChoice ChooseAtStart(GraphicsSetting setting, bool multiplexer, const TerminalAnswers& answers,
                          bool terminfoRepeat, int columns, int rows, int xPixels, int yPixels) {
  StartChoice c;
  c.drawing = ChooseDrawing(setting, multiplexer, answers, columns, rows, xPixels, yPixels);
  c.traits = Recognise(answers.version, answers.secondary);
  c.repeat = terminfoRepeat && c.traits.repeat;
  return c;
}

namespace {
std::uint64_t NowMs() { return static_cast<std::uint64_t>(host::MonotonicNs() / host::kNsPerMs); }
}  // namespace

Probe AskTerminal(int tty, bool pixels, std::string& keys, bool cterm) {
  Probe probe(NowMs());
  // A terminal that knows no APC strings prints the graphics query: the
  // cursor is saved before and the line cleared after.
  const std::string queries = pixels ? "\x1b" "7" + ProbeQueries(true, cterm) : ProbeQueries(false, cterm);
  dos::WriteAll(tty, queries.data(), queries.size());
  while (!probe.Closed(NowMs())) {
    // The clock may pass the deadline between the loop's test and here: the
    // time left is never below nothing (an unsigned difference would wrap,
    // and a negative timeout would wait forever on a silent terminal).
    const std::uint64_t now = NowMs(), deadline = probe.DeadlineMs();
    const int leftMs = deadline > now ? static_cast<int>(std::min<std::uint64_t>(deadline - now, 60'000)) : 0;
    pollfd p{tty, POLLIN, 0};
    const int ready = ::poll(&p, 1, leftMs + 1);
    if (ready <= 0) continue;
    char buffer[512];
    const ssize_t n = ReadTerminal(tty, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;
    }
    probe.Feed(std::string(buffer, static_cast<std::size_t>(n)), NowMs(), keys);
  }
  const char restore[] = "\x1b" "8\x1b[K";
  if (pixels) dos::WriteAll(tty, restore, sizeof restore - 1);
  return probe;
}

}  // namespace terminal
