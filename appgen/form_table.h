#pragma once
// The 18 places that both application forms ask, in the order asked, with the
// text each answer goes into the file with ("%s" the answer).

namespace appgen {

struct FormField {
  int width;
  int column;
  int row;
  const char* artistText;
  const char* distroText;
};

constexpr int formFieldCount = 18;
extern const FormField formFields[formFieldCount];

}  // namespace appgen
