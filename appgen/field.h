#pragma once
// One input field of a form: light grey brackets around the field's dotted
// line, a line typed into it, the brackets taken away again.

namespace appgen {

// The answer of the last ReadField, as typed: 0 to width - 1 characters,
// control characters included. Valid until the next ReadField.
extern const char* fieldAnswer;

// width - 1 characters fit from column on; "[" stands at column - 1 and "]"
// at column + width - 1.
void ReadField(int width, int column, int row);

}  // namespace appgen
