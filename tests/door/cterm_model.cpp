#include "tests/door/cterm_model.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cterm {

Model::Model() { std::memset(cells_, ' ', sizeof cells_); }

int Model::Param(const std::string& params, int index, int fallback) const {
  std::vector<int> v;
  int n = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') n = (n < 0 ? 0 : n * 10) + (c - '0');
    else if (c == ';') {
      v.push_back(n);
      n = -1;
    }
  }
  v.push_back(n);
  if (index >= static_cast<int>(v.size()) || v[static_cast<std::size_t>(index)] <= 0) return fallback;
  return v[static_cast<std::size_t>(index)];
}

void Model::LineFeed() {
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  std::memmove(cells_, cells_ + kColumns, kColumns * (kRows - 1));
  std::memset(cells_ + kColumns * (kRows - 1), ' ', kColumns);
  ++scrolls_;
}

void Model::Glyph(std::uint8_t c) {
  cells_[row_ * kColumns + column_] = c;
  last_ = c;
  if (column_ < kColumns - 1) {
    ++column_;
  } else if (autowrap_) {
    // The wrap is immediate: the cursor is on the next line at once.
    column_ = 0;
    LineFeed();
  }
}

void Model::Control(char final, const std::string& params) {
  const bool priv = !params.empty() && (params[0] == '?' || params[0] == '<' || params[0] == '=' || params[0] == '>');
  if (priv) {
    if (params == "?7" && final == 'l') autowrap_ = false;
    if (params == "?7" && final == 'h') autowrap_ = true;
    return;  // cursor shape, device attributes and the like
  }
  auto clampCursor = [this] {
    column_ = std::clamp(column_, 0, kColumns - 1);
    row_ = std::clamp(row_, 0, kRows - 1);
  };
  switch (final) {
    case 'H':
    case 'f':
      row_ = Param(params, 0, 1) - 1;
      column_ = Param(params, 1, 1) - 1;
      break;
    case 'A': row_ -= Param(params, 0, 1); break;
    case 'B': row_ += Param(params, 0, 1); break;
    case 'C': column_ += Param(params, 0, 1); break;
    case 'D': column_ -= Param(params, 0, 1); break;
    case 'G': column_ = Param(params, 0, 1) - 1; break;
    case 'd': row_ = Param(params, 0, 1) - 1; break;
    case 'J':
      if (Param(params, 0, 0) == 2) std::memset(cells_, ' ', sizeof cells_);
      break;
    case 'K': {
      const int mode = params.empty() ? 0 : Param(params, 0, 0);
      const int from = mode == 0 ? column_ : 0, to = mode == 1 ? column_ + 1 : kColumns;
      std::memset(cells_ + row_ * kColumns + from, ' ', static_cast<std::size_t>(to - from));
      break;
    }
    case 'X': {
      const int n = std::min(Param(params, 0, 1), kColumns - column_);
      std::memset(cells_ + row_ * kColumns + column_, ' ', static_cast<std::size_t>(n));
      break;
    }
    case 'b':  // REP: the last glyph again, wrapping as glyphs do
      for (int i = Param(params, 0, 1); i > 0; --i) Glyph(last_);
      break;
    case 's':
      savedColumn_ = column_;
      savedRow_ = row_;
      break;
    case 'u':
      column_ = savedColumn_;
      row_ = savedRow_;
      break;
    default: break;  // SGR and the queries move nothing
  }
  clampCursor();
}

void Model::Feed(const std::string& bytes) {
  for (char ch : bytes) {
    const std::uint8_t c = static_cast<std::uint8_t>(ch);
    switch (state_) {
      case State::kText:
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
          state_ = State::kString;
        } else {
          if (c == '7') {
            savedColumn_ = column_;
            savedRow_ = row_;
          } else if (c == '8') {
            column_ = savedColumn_;
            row_ = savedRow_;
          }
          state_ = State::kText;
        }
        break;
      case State::kCsi:
        if (c >= 0x40 && c <= 0x7e) {
          Control(static_cast<char>(c), params_);
          state_ = State::kText;
        } else {
          params_ += static_cast<char>(c);
        }
        break;
      case State::kString:
        if (c == 0x07) state_ = State::kText;
        else if (c == 0x1b) state_ = State::kStringEscape;
        break;
      case State::kStringEscape: state_ = c == '\\' ? State::kText : State::kString; break;
    }
  }
}

}  // namespace cterm
