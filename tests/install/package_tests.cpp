// The Debian package, made by tools/package.sh from this build into a folder
// of the test's own: its control fields and its files as dpkg-deb lists
// them, lintian's judgement, and its programs unpacked with dpkg -x and run.
// Nothing is installed on the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "tests/e2e_appgen/e2e.h"
#include "tests/install/binaries.h"
#include "tests/install/installed.h"
#include "tests/support/temp_dir.h"

namespace install_test {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

class Package : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = std::make_unique<TempDir>();
    made_ = RunCommand({"bash", SOURCE_DIR "/tools/package.sh", BUILD_DIR, out_->path.string()});
  }
  static void TearDownTestSuite() { out_.reset(); }
  void SetUp() override {
    ASSERT_EQ(made_.status, 0) << made_.err;
    ASSERT_TRUE(fs::exists(Deb())) << "package.sh said: " << made_.out;
  }

  static std::string Arch() {
    const std::string out = RunCommand({"dpkg", "--print-architecture"}).out;
    return out.substr(0, out.find('\n'));
  }
  static std::string Deb() { return (out_->path / ("kavren_" KAVREN_VERSION "_" + Arch() + ".deb")).string(); }
  static std::string Field(const std::string& name) {
    const Ran r = RunCommand({"dpkg-deb", "--field", Deb(), name});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.empty() ? "" : r.out.substr(0, r.out.size() - 1);
  }

  static std::unique_ptr<TempDir> out_;
  static Ran made_;
};
std::unique_ptr<TempDir> Package::out_;
Ran Package::made_;

TEST_F(Package, ItsControlFields) {
  const Ran info = RunCommand({"dpkg-deb", "--info", Deb()});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find(" control"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find(" md5sums"), std::string::npos) << info.out;
  EXPECT_EQ(Field("Package"), "kavren");
  EXPECT_EQ(Field("Version"), KAVREN_VERSION);
  EXPECT_EQ(Field("Architecture"), Arch());
  EXPECT_EQ(Field("Section"), "misc");
  EXPECT_EQ(Field("Priority"), "optional");
  EXPECT_NE(Field("Maintainer").find('@'), std::string::npos);
  EXPECT_TRUE(Field("Description").starts_with("DOS text-mode programs of the ANSI art group KAVREN\n"))
      << Field("Description");
  EXPECT_GT(std::stoi(Field("Installed-Size")), 0);
  // The libraries the programs link, each with its version from the shlibs
  // files of the machine's packages.
  const std::string depends = Field("Depends");
  for (const char* library : {"libc6 (>= ", "libstdc++6 (>= ", "libsdl2-2.0-0 (>= ", "libpng16-16 (>= ", "zlib1g (>= ",
                              "libtinfo6 (>= "})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " not in " << depends;
}

TEST_F(Package, ItsFiles) {
  const Ran contents = RunCommand({"dpkg-deb", "--contents", Deb()});
  ASSERT_EQ(contents.status, 0) << contents.err;
  // "-rwxr-xr-x root/root  248824 2026-12-30 14:07 ./usr/bin/kavren-appgen"
  std::set<std::string> files;
  std::istringstream lines(contents.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string mode, owner, size, date, time, path;
    words >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    if (mode.starts_with("d")) {
      EXPECT_EQ(mode, "drwxr-xr-x") << line;
      continue;
    }
    ASSERT_TRUE(path.starts_with("./usr/")) << line;
    path = path.substr(6);
    const bool program = path.starts_with("bin/") || path.starts_with("libexec/");
    EXPECT_EQ(mode, program ? "-rwxr-xr-x" : "-rw-r--r--") << line;
    files.insert(path);
  }
  for (const std::string& sample : kArtPackSamples) EXPECT_TRUE(files.count(sample)) << sample;
  std::erase_if(files, [](const std::string& f) { return f.starts_with("share/kavren/artpack/"); });
  std::set<std::string> expected = ExpectedInstall();
  expected.insert("share/doc/kavren/changelog.gz");
  EXPECT_EQ(files, expected);
}

TEST_F(Package, LintianFindsNoError) {
  if (!Need("lintian")) return;
  const Ran r = RunCommand({"lintian", "--fail-on", "error", Deb()}, "", 300000);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) EXPECT_FALSE(line.starts_with("E: ")) << line;
}

// What `apt install ./kavren_*.deb` would do, only simulated: the machine
// is left as it is, with the package installed (as the README has users do)
// or not. Installed, apt puts the version there in brackets, or says there
// is nothing to do when the same file is in already; in the C locale, so
// its words are these.
TEST_F(Package, AptWouldInstallIt) {
  const Ran installed = RunCommand({"dpkg-query", "-W", "-f", "${db:Status-Abbrev}${Version}", "kavren"});
  const bool in = installed.status == 0 && installed.out.starts_with("ii ");
  const Ran r = RunCommand({"env", "LC_ALL=C", "LANGUAGE=", "apt-get", "install", "--simulate",
                            "--no-install-recommends", Deb()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  if (!in) {
    EXPECT_NE(r.out.find("\nInst kavren (" KAVREN_VERSION " "), std::string::npos) << r.out << r.err;
    return;
  }
  const std::string there = installed.out.substr(3);
  SCOPED_TRACE("kavren " + there + " installed");
  const bool replaced = r.out.find("\nInst kavren [" + there + "] (" KAVREN_VERSION " ") != std::string::npos;
  const bool same = there == KAVREN_VERSION &&
                    r.out.find("\nkavren is already the newest version (" KAVREN_VERSION ").") != std::string::npos;
  EXPECT_TRUE(replaced || same) << r.out << r.err;
}

TEST_F(Package, UnpackedItsProgramsRun) {
  TempDir root;
  const Ran x = RunCommand({"dpkg", "-x", Deb(), root.path.string()});
  ASSERT_EQ(x.status, 0) << x.err;
  const fs::path bin = root.path / "usr/bin";
  for (const Binary& b : Binaries()) {
    if (!b.installed) continue;
    const Ran r = RunCommand({(bin / b.installed).string(), "--version"});
    EXPECT_EQ(r.out, std::string(b.installed) + " (kavren) " KAVREN_VERSION "\n") << r.err;
  }
  // appgen in a terminal, to its menu.
  {
    TempDir dir;
    pty::Session s({(bin / "kavren-appgen").string()}, e2e::In(dir));
    EXPECT_TRUE(s.WaitFor(e2e::MenuShown, e2e::kTimeoutMs)) << s.Screen().Text(20);
  }
  // The asset compiler takes a screen of the art pack back and draws it.
  TempDir work;
  const fs::path pack = root.path / "usr/share/kavren/artpack";
  const Ran imported = RunCommand({(bin / "kavren-assetc").string(), "import", (pack / "appgen/menu.xb").string(),
                                   (work.path / "menu.screen").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  const Ran drawn = RunCommand({(bin / "kavren-assetc").string(), "png", (work.path / "menu.screen").string(), "--font",
                                "vga", "--out", (work.path / "menu.png").string()});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_TRUE(ReadFile(work.path / "menu.png").starts_with("\x89PNG\r\n\x1a\n"));
}

// The same build packaged again, at another moment, gives the same bytes:
// every file's time is SOURCE_DATE_EPOCH's, as dpkg-deb lists them.
TEST_F(Package, TheSameBuildGivesTheSamePackage) {
  TempDir again;
  // A second later at least: the times of a run that took the clock's would differ.
  const Ran r = RunCommand({"bash", "-c", "sleep 1.1; exec bash \"$0\" \"$1\" \"$2\"", SOURCE_DIR "/tools/package.sh",
                            BUILD_DIR, again.path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path second = again.path / fs::path(Deb()).filename();
  EXPECT_TRUE(ReadFile(second) == ReadFile(Deb())) << "two packages of the same build differ";

  const Ran epoch = RunCommand({"dpkg-parsechangelog", "-l", SOURCE_DIR "/debian/changelog", "-S", "Timestamp"});
  ASSERT_EQ(epoch.status, 0);
  const Ran day = RunCommand({"date", "-u", "-d", "@" + epoch.out.substr(0, epoch.out.find('\n')), "+%Y-%m-%d %H:%M"});
  const Ran contents = RunCommand({"env", "TZ=UTC", "dpkg-deb", "--contents", Deb()});
  ASSERT_EQ(contents.status, 0) << contents.err;
  std::istringstream lines(contents.out);
  int files = 0;
  for (std::string line; std::getline(lines, line); ++files)
    EXPECT_NE(line.find(day.out.substr(0, day.out.find('\n'))), std::string::npos) << line;
  EXPECT_GT(files, 10);
}

// The package's version is project()'s: a build of another version than the
// changelog's newest is refused, and nothing is written.
TEST(PackageScript, RefusesAVersionTheChangelogDoesNotHave) {
  TempDir build, out;
  build.Write("CMakeCache.txt", "CMAKE_PROJECT_VERSION:STATIC=0.0.1\n");
  const Ran r = RunCommand({"bash", SOURCE_DIR "/tools/package.sh", build.path.string(), out.path.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "package.sh: the version in CMakeLists.txt (0.0.1) is not the newest in debian/changelog (" KAVREN_VERSION
                   ")\n");
  EXPECT_TRUE(FilesUnder(out.path).empty());
}

}  // namespace
}  // namespace install_test
