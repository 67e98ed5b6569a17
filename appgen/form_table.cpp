#include "appgen/form_table.h"

namespace appgen {

// Left column: fields 1 to 11, a telephone number in three parts on rows 14
// and 16 whose file line joins them with hyphens. Right column: fields 12 to
// 18, the last three being the comment lines.
const FormField formFields[kFormFieldCount] = {
    {31, 10, 6, "yOur handle: %s\n", "yOur alias: %s\n"},
    {3, 10, 8, "yOur alias abb: %s\n", "numbah Of nOdes: %s\n"},
    {31, 10, 10, "yOur real name: %s\n", "bOard name: %s\n"},
    {31, 10, 12, "yOur city stateprO: %s\n", "yOur city state/prO: %s\n"},
    {4, 10, 14, "yOur vOice numbah: %s-", "yOur vOice numbah: %s-"},
    {4, 14, 14, "%s-", "%s-"},
    {5, 18, 14, "%s\n", "%s\n"},
    {4, 10, 16, "yOur data numbah: %s-", "yOur main data numbah: %s-"},
    {4, 14, 16, "%s-", "%s-"},
    {5, 18, 16, "%s\n", "%s\n"},
    {31, 10, 18, "your inet address: %s\n", "your inet address: %s\n"},
    {34, 45, 6, "Other grOups yOur in: %s \n", "Other grOups yOur in: %s \n"},
    {34, 45, 8, "hOw lOng to draw an ansi: %s \n", "hOw lOng has da bOard been up: %s \n"},
    {34, 45, 10, "what else dO yOu dO?: %s \n", "max storage: %s \n"},
    {34, 45, 12, "yOur interests: %s \n", "max speed: %s \n"},
    {34, 45, 14, "cOmments?:\n %s \n", "aff/cOmments?:\n %s \n"},
    {34, 45, 15, "%s\n", "%s\n"},
    {34, 45, 16, "%s\n", "%s\n"},
};

}  // namespace appgen

namespace appgen {

std::size_t StoredBytes(const char* text) {
  std::size_t bytes = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      ++c;
      continue;
    }
    bytes += *c == '\n' ? 2 : 1;
  }
  return bytes;
}

std::size_t MostAnswerBytes() {
  std::size_t bytes = 0;
  for (const FormField& field : formFields) {
    const std::size_t artist = StoredBytes(field.artistText), distro = StoredBytes(field.distroText);
    bytes += (artist > distro ? artist : distro) + 2 * static_cast<std::size_t>(field.width - 1);
  }
  return bytes;
}

}  // namespace appgen
