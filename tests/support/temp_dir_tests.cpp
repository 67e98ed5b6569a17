#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

// The folders go where TMPDIR says, each a fresh one of this user's only,
// and are removed with what they hold.
TEST(TempDir, InTmpdirPrivateAndRemovedWhole) {
  const testsupport::TempDir outer;
  const char* before = ::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", outer.path.c_str(), 1);
  std::filesystem::path made;
  {
    const testsupport::TempDir a, b;
    made = a.path;
    EXPECT_EQ(a.path.parent_path(), outer.path);
    EXPECT_NE(a.path, b.path);
    EXPECT_EQ(std::filesystem::status(a.path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    a.Write("sub/file", "x");
  }
  if (before) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_FALSE(std::filesystem::exists(made));
}

}  // namespace
