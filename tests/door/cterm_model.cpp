/*
 * Interprets a door's byte stream as a terminal would and keeps the resulting screen of cells,
 * cursor and attributes. Feed is a state machine: plain bytes go to Glyph or move the cursor,
 * finished CSI sequences go to Control, and finished strings go to String, which changes fonts and
 * palette. Cells hold palette entry numbers rather than colours, so a palette change recolours
 * what is already on the screen. lookLast_ runs through all of this to mark where a series of look
 * changes begins.
 */
#include "tests/door/cterm_model.h"

#include <algorithm>
#include <vector>

namespace cterm {

Model::Model() { std::fill(std::begin(cells_), std::end(cells_), Blank()); }

int Model::Param(const std::string& params, int index, int fallback) const {
  std::vector<int> v;
  // -1 marks a parameter left out, so "5;;7" is read as 5, -1, 7.
  int n = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') n = (n < 0 ? 0 : n * 10) + (c - '0');
    else if (c == ';') {
      v.push_back(n);
      n = -1;
    }
  }
  v.push_back(n);
  // Zero is treated like a missing parameter, so CSI 0 A moves up one row, as CSI A does.
  if (index >= static_cast<int>(v.size()) || v[static_cast<std::size_t>(index)] <= 0) return fallback;
  return v[static_cast<std::size_t>(index)];
}

// A space in the current attribute; Glyph builds on it too, so written and erased cells get their
// colours the same way.
Model::Cell Model::Blank() const {
  Cell c;
  int fg = attr_.negative ? attr_.bg : attr_.fg;
  const int bg = attr_.negative ? attr_.fg : attr_.bg;
  if (attr_.concealed) fg = bg;
  // Bold is added after the swap and so stays with the foreground: colours 7 on 0, bold and
  // negative, give entry 8 on 7.
  c.fg = static_cast<std::uint8_t>(fg | (attr_.bold ? 8 : 0));
  c.bg = static_cast<std::uint8_t>(bg);
  c.blink = attr_.blink;
  return c;
}

void Model::LineFeed() {
  // Above the bottom row only the cursor moves, its column unchanged; the scroll below is for the
  // last row.
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  std::move(cells_ + kColumns, cells_ + kColumns * kRows, cells_);
  std::fill(cells_ + kColumns * (kRows - 1), cells_ + kColumns * kRows, Blank());
  ++scrolls_;
  lookLast_ = false;
}

void Model::Glyph(std::uint8_t c) {
  Cell cell = Blank();
  cell.glyph = c;
  cells_[row_ * kColumns + column_] = cell;
  // Kept for REP, which repeats it even after the cursor has moved.
  last_ = c;
  lookLast_ = false;
  // With autowrap off the cursor stays in the last column, and the next glyph overwrites this one.
  if (column_ < kColumns - 1) {
    ++column_;
  } else if (autowrap_) {
    // The wrap is immediate: the cursor is on the next line at once.
    column_ = 0;
    LineFeed();
  }
}

void Model::Rendition(const std::string& params) {
  // Starting with one zero makes an empty list mean reset, so CSI m equals CSI 0 m.
  std::vector<int> v{0};
  for (char c : params) {
    if (c == ';') v.push_back(0);
    else if (c >= '0' && c <= '9') v.back() = v.back() * 10 + (c - '0');
  }
  // Applied from left to right, so "0;1;31" resets first and ends as bold red, palette entry 9.
  for (std::size_t i = 0; i < v.size(); ++i) {
    const int p = v[i];
    if (p == 0) attr_ = Attribute{};
    else if (p == 1) attr_.bold = true;
    else if (p == 2 || p == 22) attr_.bold = false;
    else if (p == 5 || p == 6) attr_.blink = true;
    else if (p == 25) attr_.blink = false;
    else if (p == 7) attr_.negative = true;
    else if (p == 27) attr_.negative = false;
    else if (p == 8) attr_.concealed = true;
    else if (p >= 30 && p <= 37) attr_.fg = p - 30;
    else if (p == 39) attr_.fg = 7;
    else if (p >= 40 && p <= 47) attr_.bg = p - 40;
    else if (p == 49) attr_.bg = 0;
    else if (p >= 90 && p <= 97) {
      attr_.fg = p - 90;
      // Bright is the same flag as bold, so after 91 a plain 32 is still bright, until 22 or 0
      // clears it.
      attr_.bold = true;
    } else if ((p == 38 || p == 48) && i + 1 < v.size()) {
      // Steps over the colour's own numbers, which would otherwise be taken as attributes: in
      // "38;5;1;31" the 5 would set blink and the 1 bold. Here i goes from 0 to 2, and the loop
      // goes on at 31.
      i += v[i + 1] == 5 ? 2 : v[i + 1] == 2 ? 4 : 1;  // colours the palette's 16 entries do not hold
    }
    // 100-107 change nothing unless bright backgrounds are on (CSI ? 33 h).
  }
}

void Model::Control(char final, const std::string& all) {
  std::string params, intermediates;
  // Bytes 0x20 to 0x2f are intermediates: CSI 0;43 SP D splits into "0;43" and a space.
  for (char c : all) (c >= 0x20 && c <= 0x2f ? intermediates : params) += c;
  if (!intermediates.empty()) {
    if (intermediates == " " && final == 'D') {  // font selection
      LookChange();
      // A first parameter of 0, or none, selects the main font, the one the model draws with;
      // other font numbers leave fontSlot_ alone.
      if (Param(params, 0, 0) == 0) fontSlot_ = Param(params, 1, 0);
    }
    return;
  }
  const bool priv = !params.empty() && (params[0] == '?' || params[0] == '<' || params[0] == '=' || params[0] == '>');
  // Whatever else comes ends a run of look changes: what follows is drawn.
  // Hiding the cursor, which the model does not draw, is how a frame begins.
  if (!(params == "?25" && final == 'l')) lookLast_ = false;
  if (priv) {
    if (params == "?7" && final == 'l') autowrap_ = false;
    if (params == "?7" && final == 'h') autowrap_ = true;
    return;  // cursor shape, device attributes and the like
  }
  auto erase = [this](int from, int to) {
    // Takes cell indices, the end not included, and fills with the current attribute's colours.
    std::fill(cells_ + from, cells_ + to, Blank());
    lookLast_ = false;
  };
  const int at = row_ * kColumns + column_;
  switch (final) {
    case 'H':
    case 'f':
      // The sequence counts from 1 and the model from 0; left-out parameters mean 1, so CSI H goes
      // home.
      row_ = Param(params, 0, 1) - 1;
      column_ = Param(params, 1, 1) - 1;
      break;
    case 'A': row_ -= Param(params, 0, 1); break;
    case 'B': row_ += Param(params, 0, 1); break;
    case 'C': column_ += Param(params, 0, 1); break;
    case 'D': column_ -= Param(params, 0, 1); break;
    case 'G': column_ = Param(params, 0, 1) - 1; break;
    case 'd': row_ = Param(params, 0, 1) - 1; break;
    case 'J': {
      const int mode = Param(params, 0, 0);
      if (mode == 0) erase(at, kColumns * kRows);
      // The cell under the cursor is erased too, hence at + 1.
      if (mode == 1) erase(0, at + 1);
      if (mode == 2) {
        erase(0, kColumns * kRows);
        row_ = column_ = 0;  // CTerm homes the cursor, as BBS programs expect
      }
      break;
    }
    case 'K': {
      const int mode = Param(params, 0, 0), line = row_ * kColumns;
      if (mode == 0) erase(at, line + kColumns);
      if (mode == 1) erase(line, at + 1);
      if (mode == 2) erase(line, line + kColumns);
      break;
    }
    // Held to the rest of the row: with the cursor on index 78, CSI 5 X erases two cells.
    case 'X': erase(at, at + std::min(Param(params, 0, 1), kColumns - column_)); break;
    case 'b':  // REP: the last glyph again, wrapping as glyphs do
      for (int i = Param(params, 0, 1); i > 0; --i) Glyph(last_);
      break;
    case 'm': Rendition(params); break;
    case 's':
      // The same pair that ESC 7 and ESC 8 use; it holds the position and not the attributes.
      savedColumn_ = column_;
      savedRow_ = row_;
      break;
    case 'u':
      column_ = savedColumn_;
      row_ = savedRow_;
      break;
    default: break;  // the queries move nothing
  }
  // The moves above may leave the screen, so they are brought back here: CSI 99 B stops on the
  // bottom row and does not scroll. Glyph and the erases index cells_ without a check and depend
  // on this.
  column_ = std::clamp(column_, 0, kColumns - 1);
  row_ = std::clamp(row_, 0, kRows - 1);
}

// The parser's state and partial text are members, so a sequence may be split between two calls.
void Model::Feed(const std::string& bytes) {
  for (char ch : bytes) {
    const std::uint8_t c = static_cast<std::uint8_t>(ch);
    switch (state_) {
      case State::kText:
        // An escape does not yet end a run of look changes, since it may open another one; Control
        // decides once the sequence is complete.
        if (c != 0x1b) lookLast_ = false;
        if (c == 0x1b) state_ = State::kEscape;
        else if (c == '\r') column_ = 0;
        else if (c == '\n') LineFeed();
        else if (c == '\b') column_ = std::max(0, column_ - 1);
        else if (c == '\a' || c < 0x20) {
        } else Glyph(c);
        break;
      case State::kEscape:
        if (c == '[') {
          params_.clear();
          state_ = State::kCsi;
        } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
          stringKind_ = static_cast<char>(c);
          string_.clear();
          state_ = State::kString;
        } else {
          if (c == '7') {
            savedColumn_ = column_;
            savedRow_ = row_;
          } else if (c == '8') {
            column_ = savedColumn_;
            row_ = savedRow_;
          }
          // Other two-byte escapes are dropped without effect.
          state_ = State::kText;
        }
        break;
      case State::kCsi:
        // A byte from 0x40 to 0x7e ends the sequence; what comes before it, intermediates
        // included, is collected for Control to split.
        if (c >= 0x40 && c <= 0x7e) {
          Control(static_cast<char>(c), params_);
          state_ = State::kText;
        } else {
          params_ += static_cast<char>(c);
        }
        break;
      case State::kString:
        // A string ends with BEL or with ESC and a backslash, whichever kind it is.
        if (c == 0x07) {
          String(stringKind_, string_);
          state_ = State::kText;
        } else if (c == 0x1b) {
          state_ = State::kStringEscape;
        } else {
          string_ += static_cast<char>(c);
        }
        break;
      case State::kStringEscape:
        if (c == '\\') {
          String(stringKind_, string_);
          state_ = State::kText;
        } else {
          // The escape did not end the string, so collection goes on without it and the byte after
          // it.
          state_ = State::kString;
        }
        break;
    }
  }
}

}  // namespace cterm
