// The look of the CTerm model: the fonts DCS CTerm:Font loads, the palette
// OSC 4 and OSC 104 set, and the picture they draw of the cells.
#include <algorithm>

#include "tests/door/cterm_model.h"
#include "tests/support/base64.h"

namespace cterm {
namespace {

// "rgb:R/G/B", each one to four hex digits, as 8 bits.
std::optional<Rgb> ParseColour(const std::string& text) {
  if (text.rfind("rgb:", 0) != 0) return std::nullopt;
  int channel[3];
  std::size_t at = 4;
  for (int k = 0; k < 3; ++k) {
    const std::size_t end = k < 2 ? text.find('/', at) : text.size();
    // Refuses a missing slash, an empty channel and more than four digits. The last channel runs
    // to the end of the text, so a further slash fails as a non-hex digit.
    if (end == std::string::npos || end == at || end - at > 4) return std::nullopt;
    long v = 0;
    for (std::size_t i = at; i < end; ++i) {
      const char c = text[i];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    // The largest value this many digits can hold, so each width scales to the full 0-255, rounded
    // to nearest. One digit "8" gives (8 * 255 + 7) / 15 = 136, and "ffff" gives 255.
    const long top = (1L << (4 * (end - at))) - 1;
    channel[k] = static_cast<int>((v * 255 + top / 2) / top);
    at = end + 1;
  }
  return Rgb{static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
             static_cast<std::uint8_t>(channel[2])};
}

std::vector<std::string> Split(const std::string& s, char by) {
  // Starts with one empty part, so the result has a first element even for an empty string and
  // String may read parts[0] unchecked.
  std::vector<std::string> parts{""};
  for (char c : s) {
    if (c == by) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

}  // namespace

void Model::LookChange() {
  // Must be called before the change is made, as the callback looks at the screen still whole. A
  // run of changes calls it once: sixteen palette strings in a row give one callback, until
  // something drawn clears lookLast_.
  if (!lookLast_ && beforeLookChange) beforeLookChange(*this);
  lookLast_ = true;
}

void Model::String(char kind, const std::string& text) {
  if (kind == 'P' && text.rfind("CTerm:Font:", 0) == 0) {
    // 11 is the length of "CTerm:Font:". In "CTerm:Font:43:AAAA" the next colon is at 13, the slot
    // is 43 and the base64 starts at 14.
    const std::size_t colon = text.find(':', 11);
    if (colon == std::string::npos) return;
    const int slot = std::stoi(text.substr(11, colon - 11));
    std::vector<std::uint8_t> bytes;
    // Refused before LookChange, so a font that is not taken does not count as the start of a new
    // frame.
    if (slot < 0 || slot > 255 || !testsupport::Unbase64(text.substr(colon + 1), bytes)) return;
    LookChange();
    fonts_[static_cast<std::size_t>(slot)] = std::string(bytes.begin(), bytes.end());
    // Counts loads rather than slots, so loading a slot again adds one more. The font's size is
    // left for Picture to check.
    ++fontsLoaded_;
  } else if (kind == ']') {
    const std::vector<std::string> parts = Split(text, ';');
    if (parts[0] == "4") {
      LookChange();
      // Number and colour come in pairs, and a last number without a colour is passed over.
      for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
        const int n = std::stoi(parts[i]);
        // A colour that does not parse leaves the entry unset, which Picture reports if a cell
        // uses it.
        if (n >= 0 && n < 16) palette_[static_cast<std::size_t>(n)] = ParseColour(parts[i + 1]);
      }
    } else if (parts[0] == "104") {
      LookChange();
      // Without numbers the whole palette is given back; with them, the loop below resets just
      // those entries. Reset means unknown to the model, not a default colour.
      if (parts.size() == 1) palette_.fill(std::nullopt);
      for (std::size_t i = 1; i < parts.size(); ++i)
        if (const int n = std::stoi(parts[i]); n >= 0 && n < 16) palette_[static_cast<std::size_t>(n)].reset();
    }
  }
}

const std::string* Model::Font(int slot) const {
  if (slot < 0 || slot > 255 || !fonts_[static_cast<std::size_t>(slot)]) return nullptr;
  // Points into the model, so a later load into the same slot changes what the caller reads.
  return &*fonts_[static_cast<std::size_t>(slot)];
}

int Model::BlinkingCells() const {
  return static_cast<int>(std::count_if(std::begin(cells_), std::end(cells_), [](const Cell& c) { return c.blink; }));
}

std::vector<std::uint8_t> Model::Picture(std::string& why) const {
  const std::string* font = Font(fontSlot_);
  // Slot 0 is refused even if a font was loaded there, since it stands for the terminal's own.
  if (fontSlot_ == kOwnFont || !font) {
    why = "font " + std::to_string(fontSlot_) + " selected, whose dots the model has not";
    return {};
  }
  if (font->size() != 256 * kCellHeight) {
    why = "the font in slot " + std::to_string(fontSlot_) + " is not 8x16 (" + std::to_string(font->size()) + " bytes)";
    return {};
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = cells_[row * kColumns + column];
      const auto& fg = palette_[cell.fg];
      const auto& bg = palette_[cell.bg];
      // Both colours must be known even where the glyph shows one of them, as a space does.
      // Entries that no cell uses may stay unset.
      if (!fg || !bg) {
        why = "palette entry " + std::to_string(fg ? cell.bg : cell.fg) + " never set, used at " +
              std::to_string(column) + "," + std::to_string(row);
        return {};
      }
      for (int line = 0; line < kCellHeight; ++line) {
        // A glyph's line a byte, its leftmost dot the top bit.
        const auto dots = static_cast<std::uint8_t>((*font)[static_cast<std::size_t>(cell.glyph * kCellHeight + line)]);
        std::uint8_t* px = &rgb[((static_cast<std::size_t>(row) * kCellHeight + line) * kWidth +
                                 static_cast<std::size_t>(column) * kCellWidth) * 3];
        for (int dot = 0; dot < kCellWidth; ++dot, px += 3) {
          const Rgb& ink = (dots >> (7 - dot) & 1) ? *fg : *bg;
          px[0] = ink.r;
          px[1] = ink.g;
          px[2] = ink.b;
        }
      }
    }
  return rgb;
}

}  // namespace cterm
