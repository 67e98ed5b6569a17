// assetc import refusing what would leave a source the build cannot read: a
// file whose name is not UTF-8 (the source's first line names the file it
// came from, and a source is UTF-8). The refusal names the file as given, its
// other bytes shown as \xNN, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/install/installed.h"
#include "tests/support/temp_dir.h"

namespace install_test {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(AssetcImport, AFileNameThatIsNotUtf8IsRefusedAndNothingWritten) {
  TempDir dir;
  const fs::path from = dir.path / "men\xfa.xb";
  fs::copy_file(BUILD_DIR "/packaging/artpack/appgen/menu.xb", from);
  dir.Write("menu.screen", "# what was here\n");
  for (const char* out : {"menu.screen", "menu.font"}) {
    SCOPED_TRACE(out);
    const Ran r = RunCommand({ASSETC, "import", from.string(), (dir.path / out).string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (dir.path / "men\\xfa.xb").string() +
                         ": the file's name is not UTF-8, and the source made from it names it; rename the file "
                         "(nothing was written)\n");
  }
  EXPECT_EQ(dir.Read("menu.screen"), "# what was here\n");
  EXPECT_FALSE(fs::exists(dir.path / "menu.font"));
  // The same file under a UTF-8 name comes in.
  fs::rename(from, dir.path / "men\xc3\xba.xb");
  const Ran r = RunCommand({ASSETC, "import", (dir.path / "men\xc3\xba.xb").string(), (dir.path / "menu.screen").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.Read("menu.screen").starts_with("# imported by assetc from men\xc3\xba.xb\n")) << dir.Read("menu.screen");
}

}  // namespace
}  // namespace install_test
