#pragma once
// The test name of a case in a table of cases that carry their own words as
// `name`: gtest allows only letters, digits and '_' in a name, so every other
// character becomes '_'.
//
//   INSTANTIATE_TEST_SUITE_P(Sixel, SixelTable, testing::ValuesIn(kCases), testsupport::CaseName{});
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
  }
};

}  // namespace testsupport
