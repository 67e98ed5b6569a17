// BIN: the text mode's screen memory as it is, character and attribute byte a
// cell, row after row; the width comes from the SAUCE record (file type =
// width / 2), 160 columns when there is none.

#include <cstring>

#include "tools/assetc/art.h"

namespace assetc {

Bytes WriteBin(const Screen& screen) { return Bytes(screen.begin(), screen.end()); }

Screen ReadBin(const Bytes& d, const std::string& name, const std::optional<Sauce>& record) {
  if (record && record->dataType == sauce::binaryText && record->fileType != 40)
    throw Error(name + ": its SAUCE record says " + std::to_string(2 * record->fileType) +
                " columns, needs 80");
  std::size_t size = d.size();
  if (size == 4001 && d[4000] == 0x1A) size = 4000;
  if (size != 4000)
    throw Error(name + ": wrong size, " + std::to_string(d.size()) +
                " bytes; an 80x25 BIN is 4000 (a character and an attribute a cell)");
  Screen s;
  std::memcpy(s.data(), d.data(), 4000);
  return s;
}

}  // namespace assetc
