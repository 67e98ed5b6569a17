#pragma once
// The 18 places that both application forms ask, in the order asked, with the
// text each answer goes into the file with ("%s" the answer).
#include <cstddef>

namespace appgen {

struct FormField {
  int width;
  int column;
  int row;
  const char* artistText;
  const char* distroText;
};

constexpr int kFormFieldCount = 18;
extern const FormField formFields[kFormFieldCount];

// The bytes a text takes in an application file, its line feeds stored as
// CR LF and "%s" taken out.
std::size_t StoredBytes(const char* text);
// The most bytes the 18 answers can add to a file: each answer at its longest
// (width - 1 characters), every character of it a line feed (Ctrl+J) stored
// as two bytes.
std::size_t MostAnswerBytes();

}  // namespace appgen
