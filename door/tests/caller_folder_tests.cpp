// The caller's folders, made in a real folder; the current directory is put
// back after each case.
#include "door/caller_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace door {
namespace {

namespace fs = std::filesystem;

// Enter moves the whole process into the folder it makes, so the fixture keeps the starting
// directory open as a descriptor; fchdir gets back through that even where a relative path would
// no longer lead there.
class CallerFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(cwd_ = ::open(".", O_RDONLY | O_DIRECTORY), 0); }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the process has left the temporary folder
    // by the time dir_ goes.
    EXPECT_EQ(::fchdir(cwd_), 0);
    ::close(cwd_);
  }
  testsupport::TempDir dir_;
  int cwd_ = -1;
};

constexpr std::time_t kAt = 1'800'000'000;  // 2027-01-15T08:00:00Z

TEST_F(CallerFolderTest, EachRunInAFolderOfItsOwnUnderTheCaller) {
  CallerFolder a, b;
  std::string error;
  ASSERT_TRUE(a.Enter(dir_.path, 27, 3, kAt, error)) << error;
  EXPECT_EQ(a.Path(), "user-27/2027-01-15T08-00-00Z-node3");
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir_.path / a.Path()));
  // The relative name lands in a's folder only because Enter made that the current directory; the
  // file is what keeps a from being removed below.
  std::ofstream("kvrn_an.APP") << "x";
  // The same caller again in the same second: a folder of its own.
  ASSERT_TRUE(b.Enter(dir_.path, 27, 3, kAt, error)) << error;
  // The name differs from a's only by the -2 after the node.
  EXPECT_EQ(b.Path(), "user-27/2027-01-15T08-00-00Z-node3-2");
  b.RemoveIfEmpty();
  a.RemoveIfEmpty();
  EXPECT_FALSE(fs::exists(dir_.path / b.Path()));
  EXPECT_TRUE(fs::exists(dir_.path / a.Path() / "kvrn_an.APP"));
  EXPECT_EQ(fs::status(dir_.path / "user-27").permissions() & fs::perms::others_all, fs::perms::none);
}

// A link is refused even though it leads to a real folder, and nothing may be made through it:
// elsewhere has to stay empty.
TEST_F(CallerFolderTest, RefusesALinkOrAFileAsTheCallersFolder) {
  fs::create_directory(dir_.path / "elsewhere");
  fs::create_directory_symlink(dir_.path / "elsewhere", dir_.path / "user-5");
  std::ofstream(dir_.path / "user-6") << "";
  std::string error;
  CallerFolder link, file, missing;
  EXPECT_FALSE(link.Enter(dir_.path, 5, 1, kAt, error));
  EXPECT_NE(error.find("user-5 is not a folder"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(dir_.path / "elsewhere"));
  EXPECT_FALSE(file.Enter(dir_.path, 6, 1, kAt, error));
  EXPECT_NE(error.find("user-6 is not a folder"), std::string::npos) << error;
  EXPECT_FALSE(missing.Enter((dir_.path / "none").string(), 7, 1, kAt, error));
  EXPECT_NE(error.find("the data folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace door
