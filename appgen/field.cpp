#include "appgen/field.h"

#include "dos/console.h"
#include "dos/runtime.h"

namespace appgen {
namespace {

constexpr int kMarkColour = 7;

// The line input's layout: byte 0 the limit, byte 1 the count, the text from
// byte 2 ended by a zero byte. Kept outside the call so the answer outlives it.
char answerBuffer[100];

void ResetField() {
  for (char& c : answerBuffer) c = 0;
  fieldAnswer = answerBuffer + 2;
}
[[maybe_unused]] const bool registered = (dos::AtProgramStart(ResetField), true);

}  // namespace

const char* fieldAnswer = answerBuffer + 2;

void ReadField(int width, int column, int row) {
  dos::textcolor(kMarkColour);
  dos::gotoxy(column - 1, row);
  dos::cprintf("[");
  dos::gotoxy(column + width - 1, row);
  dos::cprintf("]");
  dos::gotoxy(column, row);
  answerBuffer[0] = static_cast<char>(width);
  fieldAnswer = dos::cgets(answerBuffer);
  dos::gotoxy(column - 1, row);
  dos::cprintf(" ");
  dos::gotoxy(column + width - 1, row);
  dos::cprintf(" ");
}

}  // namespace appgen
