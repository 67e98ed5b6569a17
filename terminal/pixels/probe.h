#pragma once
// What the terminal is and what it can show, asked once at start-up in one
// round. The questions go out together, the primary device attributes last:
// every terminal answers those, and answers in order, so their reply closes
// the round and a terminal that answers nothing costs one wait.
//   CSI 6 n                                       cursor: CSI row ; column R
//   CSI > q                                       XTVERSION: DCS > | name ST
//   CSI > c                                       CSI > kind ; version ; x c
// and, when pictures may be shown:
//   ESC _ G i=31,s=1,v=1,a=q,t=d,f=24;AAAA ESC \   kitty graphics: "i=31;OK"
//   CSI 16 t                                      cell size: CSI 6 ; h ; w t
//   CSI 14 t                                      text area: CSI 4 ; h ; w t
// then
//   CSI c                                         CSI ? a ; b ; ... c, 4 = sixel
//                                                 (CTerm: CSI = 67;84;101;114;109;... c)
// A terminal that does not answer within the time gets the text picture.
// Replies are never keys: they are taken out of the input for the whole run,
// so one that comes late is dropped when it comes instead of being typed.
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/terminal_facts.h"
#include "terminal/pixels/graphics_setting.h"

namespace terminal {

// The round's questions; the graphics ones only with `pixels`.
// With `cterm`, also CTerm's own attributes (CSI < c, answered as
// CSI < 1 ; 2 ; ... c), before the primary ones that close the round.
std::string ProbeQueries(bool pixels, bool cterm = false);
// Every terminal answers the device attributes, so the round closes as soon
// as the reply is back; the time only runs out for one that answers nothing,
// and must leave a slow link (SSH far away, a loaded machine) its round trip.
inline constexpr int kProbeTimeoutMs = 500;

struct TerminalAnswers {
  bool kitty = false;       // the graphics query was answered OK
  bool sixel = false;       // attribute 4 among the device attributes
  bool attributes = false;  // the device attributes came: every other answer is in
  bool cterm = false;       // they came as CTerm's (CSI = 67;84;101;114;109;... c)
  bool ctermFonts = false;    // CTerm loads fonts (DCS CTerm:Font) and selects them (CSI Ps ; Ps SP D)
  bool ctermPalette = false;  // CTerm sets its palette (OSC 4) and gives it back (OSC 104)
  int cellWidth = 0, cellHeight = 0;  // pixels, 0 when not told
  int areaWidth = 0, areaHeight = 0;  // the text area in pixels, 0 when not told
  std::string version;                // XTVERSION's name and version; empty when not told
  std::vector<int> secondary;         // the secondary device attributes; empty when not told
  int cursorColumn = -1, cursorRow = -1;  // from 0; -1 when not told
  std::uint64_t statusReports = 0;        // "terminal OK" answers (CSI 0 n) so far
};

// Splits terminal input into replies (escape strings: APC, DCS, OSC; CSI
// reports: a private marker, or the final byte c, t or n) and everything
// else, which is keys. A reply cut by a read waits for the rest; a string
// that proves to be none (ScanString) is keys.
class ReplySorter {
 public:
  // Appends the bytes that are keys to `keys`; replies update the answers.
  void Feed(const char* data, std::size_t size, std::string& keys);
  void Feed(const std::string& data, std::string& keys) { Feed(data.data(), data.size(), keys); }
  bool Pending() const { return !held_.empty(); }
  // What is held is a sequence begun past doubt (BegunSequence), whose rest
  // is worth a longer wait.
  bool HoldsBegunSequence() const;
  // A control string is held (ScanString): it is given its moment from its
  // opener on.
  bool HoldsString() const;
  // Nothing more came for a while, or a held string's moment is over: a
  // held lone Escape is the key; a held CSI was cut by the line and is
  // dropped, and so is its rest when it comes; a held string is given back
  // as keys, since an answer comes whole.
  void Flush(std::string& keys);
  // The start-up round is answered: from now on no answer is awaited, and a
  // string held now is one its close cut short, dropped.
  void AnswersIn();
  const TerminalAnswers& Answers() const { return answers_; }
  // Where the cursor is was asked: the next cursor report (CSI row ; column
  // R) is its answer, never a key (it reads as Shift+F3 with a modifier).
  void AwaitCursorReport() { cursorAwaited_ = true; }
  bool CursorReportAwaited() const { return cursorAwaited_; }

 private:
  void Reply(const std::string& sequence);
  // Skips what is left of a sequence cut by a flush; returns the bytes skipped.
  std::size_t SkipRest(const char* data, std::size_t size);
  enum class Skip { kNone, kAfterEscape, kToFinal };
  Skip skip_ = Skip::kNone;
  bool answersAwaited_ = true;  // the start-up round is out
  std::string held_;
  TerminalAnswers answers_;
  bool cursorAwaited_ = false;
};

// The round of questions on a clock: the answers as they stood when the
// round closed, by the device attributes or by the time running out.
class Probe {
 public:
  explicit Probe(std::uint64_t sentMs) : deadlineMs_(sentMs + kProbeTimeoutMs) { sorter_.AwaitCursorReport(); }
  void Feed(const std::string& data, std::uint64_t nowMs, std::string& keys);
  bool Closed(std::uint64_t nowMs);
  std::uint64_t DeadlineMs() const { return deadlineMs_; }
  const TerminalAnswers& Answers() const { return final_; }  // valid once closed
  ReplySorter& Sorter() { return sorter_; }

 private:
  std::uint64_t deadlineMs_;
  bool closed_ = false;
  ReplySorter sorter_;
  TerminalAnswers final_;
};

struct DrawingChoice {
  Drawing drawing = Drawing::kText;
  int cellWidth = 0, cellHeight = 0;  // pixels; 0 for text
  bool cellKnown = false;  // the terminal told them; else the card's 9x16 stand in
};

// `columns`, `rows`, `xPixels`, `yPixels` are the terminal's own size report
// (TIOCGWINSZ; pixels 0 when it gives none).
DrawingChoice ChooseDrawing(GraphicsSetting setting, bool multiplexer, const TerminalAnswers& answers,
                            int columns, int rows, int xPixels, int yPixels);

// Everything the round decides: how the card is drawn, what is known of the
// terminal, and whether runs of like cells go out as REP (`terminfoRepeat`:
// the terminfo entry has rep, which only a known terminal is believed).
struct StartChoice {
  DrawingChoice drawing;
  TerminalTraits traits;
  bool repeat = false;
};
StartChoice ChooseAtStart(GraphicsSetting setting, bool multiplexer, const TerminalAnswers& answers,
                          bool terminfoRepeat, int columns, int rows, int xPixels, int yPixels);

// Sends the questions (the graphics ones with `pixels`) to `tty` (already
// raw) and waits until the round closes; keys typed meanwhile are appended to
// `keys`. The probe's sorter then goes on filtering the run's input.
Probe AskTerminal(int tty, bool pixels, std::string& keys, bool cterm = false);

}  // namespace terminal
