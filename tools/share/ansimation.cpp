#include "tools/share/ansimation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "monitor/refresh.h"
#include "monitor/snapshot.h"
#include "render/vga_colour.h"
#include "tools/assetc/art.h"

namespace share {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// Unchanged cells between two changed ones of a row are sent again when
// that costs less than a cursor move past them.
constexpr int kLongestGap = 4;
// A padding sequence's numbers take at most this many digits.
constexpr int kPaddingDigits = 6;

bool Blank(std::uint8_t code) { return code == ' ' || code == 0; }

// Codes that an ANSI stream cannot carry as glyphs: the controls a viewer
// acts on (bell, backspace, tab, line feed, form feed, carriage return, end
// of file, escape). They go out as a blank.
bool Control(std::uint8_t code) {
  return code == 0 || code == 7 || code == 8 || code == 9 || code == 10 || code == 12 || code == 13 || code == 26 ||
         code == 27;
}

// What the viewer is known to show and do.
struct Viewer {
  AnsiScreen screen;
  std::uint8_t fg = 7, bg = 0;
  int column = 0, row = 0;  // -1: not known (after the last column of a row)
};

std::string CursorTo(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void Pen(std::string& out, Viewer& v, const AnsiCell& cell) {
  const bool blank = Blank(cell.code);
  const std::uint8_t fg = blank ? v.fg : cell.fg;  // a blank shows no foreground
  if (fg == v.fg && cell.bg == v.bg) return;
  const std::uint8_t ansi = render::AnsiOf(fg);
  const bool boldNow = render::AnsiOf(v.fg) & 8;
  const bool bold = ansi & 8;
  std::string params;
  auto add = [&params](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
  const bool reset = boldNow && !bold;  // SGR 22 is not every viewer's: 0 sets all afresh
  if (reset) add("0");
  if (bold && (!boldNow || reset)) add("1");
  if (reset || fg != v.fg) add(std::to_string(30 + (ansi & 7)));
  if (reset || cell.bg != v.bg) add(std::to_string(40 + (render::AnsiOf(cell.bg) & 7)));
  out += "\x1b[" + params + "m";
  v.fg = fg;
  v.bg = cell.bg;
}

// The bytes that bring the viewer from what it shows to `next`.
std::string Changes(Viewer& v, const AnsiScreen& next) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    int column = 0;
    while (column < kColumns) {
      auto differs = [&](int c) { return !(v.screen[row * kColumns + c] == next[row * kColumns + c]); };
      if (!differs(column)) {
        ++column;
        continue;
      }
      if (v.row != row || v.column != column) out += CursorTo(column, row);
      // The run goes on over short gaps of unchanged cells.
      int end = column;
      for (int c = column; c < kColumns && c <= end + kLongestGap; ++c)
        if (differs(c)) end = c;
      for (int c = column; c <= end; ++c) {
        const AnsiCell& cell = next[row * kColumns + c];
        Pen(out, v, cell);
        out += static_cast<char>(Control(cell.code) ? ' ' : cell.code);
        v.screen[row * kColumns + c] = cell;
      }
      column = end + 1;
      v.column = column < kColumns ? column : -1;
      v.row = column < kColumns ? row : -1;
    }
  }
  return out;
}

// The cheaper of the changes and a cleared screen with its cells drawn anew.
std::string Repaint(Viewer& v, const AnsiScreen& next) {
  Viewer changed = v;
  std::string bytes = Changes(changed, next);
  Viewer cleared = v;
  cleared.screen.fill(AnsiCell{});
  cleared.fg = 7;
  cleared.bg = 0;
  cleared.column = cleared.row = -1;
  const std::string fresh = "\x1b[0m\x1b[2J" + Changes(cleared, next);
  if (fresh.size() < bytes.size()) {
    v = cleared;
    return fresh;
  }
  v = changed;
  return bytes;
}

// `count` bytes that change nothing: the cursor set again where it stands,
// its numbers padded with zeros. Fewer when `count` is too short for one.
std::string Padding(const Viewer& v, std::int64_t count) {
  const std::string row = std::to_string(v.row + 1), column = std::to_string(v.column + 1);
  const std::int64_t shortest = 4 + static_cast<std::int64_t>(row.size() + column.size());
  const std::int64_t longest = 4 + 2 * kPaddingDigits;
  std::string out;
  while (count >= shortest) {
    std::int64_t take = count;
    if (take > longest) take = count - longest >= shortest ? longest : count - shortest;
    const std::int64_t zeros = take - shortest;
    const std::int64_t rowZeros = std::min<std::int64_t>(zeros, kPaddingDigits - static_cast<std::int64_t>(row.size()));
    out += "\x1b[" + std::string(static_cast<std::size_t>(rowZeros), '0') + row + ";" +
           std::string(static_cast<std::size_t>(zeros - rowZeros), '0') + column + "H";
    count -= take;
  }
  return out;
}

// Today (UTC), or the day SOURCE_DATE_EPOCH gives, as CCYYMMDD.
std::string SauceDate() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) now = std::strtoll(epoch, nullptr, 10);
  std::tm day{};
  gmtime_r(&now, &day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", (day.tm_year + 1900) % 10000, day.tm_mon + 1, day.tm_mday);
  return text;
}

}  // namespace

std::uint8_t NearestTextColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool dark) {
  int best = 0;
  long bestDistance = -1;
  for (int c = 0; c < (dark ? 8 : 16); ++c) {
    const render::Rgb p = render::PowerOnTextColour(c);
    const long dr = long{p.r} - r, dg = long{p.g} - g, db = long{p.b} - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

AnsiScreen AnsiScreenOf(const machine::Machine& pc) {
  const monitor::Snapshot shot = monitor::TakeSnapshot(pc);
  std::array<std::uint8_t, 16> fg{}, bg{};
  for (int c = 0; c < 16; ++c) {
    const render::Rgb rgb = render::TextColour(shot.attributePalette.data(), shot.dac.data(), c);
    fg[c] = NearestTextColour(rgb.r, rgb.g, rgb.b, false);
    bg[c] = NearestTextColour(rgb.r, rgb.g, rgb.b, true);
  }
  AnsiScreen screen;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const std::uint8_t code = shot.cells[i * 2], attr = shot.cells[i * 2 + 1];
    AnsiCell cell{code, fg[attr & 15], bg[(attr >> 4) & 7]};
    // Cells that look the same are the same: a blank shows only its
    // background, a full block only its foreground, a glyph in its
    // background's colour is a blank.
    if (Blank(cell.code) || Control(cell.code) || cell.fg == cell.bg) cell = {' ', 7, cell.bg};
    if (cell.code == 219 && cell.fg < 8) cell = {' ', 7, cell.fg};
    screen[i] = cell;
  }
  return screen;
}

namespace {

struct Layout {
  std::string bytes;
  struct Sent {
    std::size_t screen;
    bool late;         // whole only after its moment
    bool padded;       // padding came before it: the screens before did not hold it up
  };
  std::vector<Sent> sent;
};

// The stream with the screens not `passed` over, each timed to be whole at
// its moment, or as soon after as the link allows.
Layout Lay(const std::vector<TimedScreen>& screens, const std::vector<bool>& passed, std::int64_t endRefresh,
           std::int64_t bytesPerSecond) {
  auto due = [&](std::int64_t n) { return monitor::RefreshStartNs(n) * bytesPerSecond / monitor::kNsPerSecond; };
  Layout layout;
  Viewer v;
  layout.bytes = "\x1b[0m\x1b[2J\x1b[H";
  for (std::size_t k = 0; k < screens.size(); ++k) {
    if (passed[k]) continue;
    const Viewer before = v;  // the padding keeps the cursor where it stands before the screen's bytes
    const std::string bytes = Repaint(v, *screens[k].screen);
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    const std::int64_t wanted = due(screens[k].refresh);
    const std::string padding = Padding(before, wanted - size - static_cast<std::int64_t>(layout.bytes.size()));
    layout.bytes += padding + bytes;
    // The first screen can be no earlier than the stream's start.
    const bool late = !layout.sent.empty() && static_cast<std::int64_t>(layout.bytes.size()) > wanted;
    layout.sent.push_back({k, late, !padding.empty() || layout.sent.empty()});
  }
  layout.bytes += Padding(v, due(endRefresh) - static_cast<std::int64_t>(layout.bytes.size()));
  return layout;
}

}  // namespace

std::string AnsimationStream(const std::vector<TimedScreen>& screens, std::int64_t endRefresh, unsigned bps) {
  const std::int64_t bytesPerSecond = bps / 10;
  auto heldNs = [&](std::size_t k) {
    const std::int64_t next = k + 1 < screens.size() ? screens[k + 1].refresh : endRefresh;
    return monitor::RefreshStartNs(next) - monitor::RefreshStartNs(screens[k].refresh);
  };
  std::vector<bool> passed(screens.size(), false), lateAnyway(screens.size(), false);
  for (;;) {
    Layout layout = Lay(screens, passed, endRefresh, bytesPerSecond);
    std::size_t late = 0;
    while (late < layout.sent.size() && (!layout.sent[late].late || lateAnyway[layout.sent[late].screen])) ++late;
    if (late == layout.sent.size()) return std::move(layout.bytes);
    // The screens sent back to back before the late one held it up: the
    // latest of them that is short-lived goes. None: it stays late.
    std::size_t k = late;
    bool found = false;
    while (k > 0 && !layout.sent[k].padded) {
      --k;
      if (k > 0 && heldNs(layout.sent[k].screen) < kPassableMs * 1'000'000) {
        found = true;
        break;
      }
    }
    if (found)
      passed[layout.sent[k].screen] = true;
    else
      lateAnyway[layout.sent[late].screen] = true;
  }
}

AnsimationWriter::AnsimationWriter(const std::string& path, std::string title)
    : out_(std::make_unique<OutputFile>(path)), title_(std::move(title)) {}

void AnsimationWriter::Frame(std::int64_t n, const monitor::Picture&, const machine::Machine& pc) {
  AnsiScreen screen = AnsiScreenOf(pc);
  // A picture that differs only where the 16 colours cannot tell (a fade's
  // step, the cursor's blink, another font) is no new screen.
  if (!screens_.empty() && screens_.back().screen == screen) return;
  screens_.push_back({n, screen});
}

void AnsimationWriter::End(std::int64_t endRefresh) {
  if (screens_.empty()) throw std::runtime_error(out_->path() + ": the run showed nothing");
  std::vector<TimedScreen> timed;
  for (const Timed& t : screens_) timed.push_back({t.refresh, &t.screen});
  const std::string stream = AnsimationStream(timed, endRefresh, kAnsimationBps);
  assetc::Sauce sauce;
  sauce.title = title_;
  sauce.author = "KAVREN";
  sauce.group = "KAVREN";
  sauce.date = SauceDate();
  sauce.dataType = 1;  // character
  sauce.fileType = 1;  // ANSi
  sauce.tInfo = {80, 25, 0, 0};
  sauce.flags = 0x04;  // letters 9 dots wide, as the card shows them
  sauce.tInfoS = "IBM VGA";
  sauce.comments = {"An ANSImation: shown at 38,400 bps (3,840 bytes a second) it",
                    "plays at the program's own pace. Code page 437, 16 colours."};
  const assetc::Bytes file = assetc::WithSauce(assetc::Bytes(stream.begin(), stream.end()), sauce);
  out_->Write(file.data(), file.size());
  out_->Commit();
}

}  // namespace share
