// `cmake --install` into a folder of the test's own: the files are there
// under their names, the menu entries pass Debian's validator and name icons
// of every size, the man pages read, and the installed programs run.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "appgen/tests/application_files.h"
#include "tests/e2e_appgen/e2e.h"
#include "tests/install/binaries.h"
#include "tests/install/installed.h"
#include "tests/support/temp_dir.h"
#include "tests/window/x_harness.h"

namespace install_test {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

class Installed : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = std::make_unique<TempDir>();
    const Ran r = RunCommand({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix_->path.string()});
    installStatus_ = r.status;
    installErr_ = r.err;
  }
  static void TearDownTestSuite() { prefix_.reset(); }
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << installErr_; }

  static fs::path Prefix() { return prefix_->path; }

  static std::unique_ptr<TempDir> prefix_;
  static int installStatus_;
  static std::string installErr_;
};
std::unique_ptr<TempDir> Installed::prefix_;
int Installed::installStatus_ = -1;
std::string Installed::installErr_;

TEST_F(Installed, EveryFileUnderItsName) {
  std::set<std::string> files = FilesUnder(Prefix());
  for (const std::string& sample : kArtPackSamples) EXPECT_TRUE(files.count(sample)) << sample;
  std::erase_if(files, [](const std::string& f) { return f.starts_with("share/kavren/artpack/"); });
  EXPECT_EQ(files, ExpectedInstall());
  for (const std::string& f : files) {
    if (!f.starts_with("bin/") && !f.starts_with("libexec/")) continue;
    struct stat st{};
    ASSERT_EQ(::stat((Prefix() / f).c_str(), &st), 0) << f;
    EXPECT_TRUE(st.st_mode & S_IXOTH) << f << " is not executable";
  }
  // The art pack as the pack tool writes it: a screen is an XBin of its magic.
  const std::string xbin = ReadFile(Prefix() / "share/kavren/artpack/appgen/menu.xb");
  EXPECT_TRUE(xbin.starts_with("XBIN\x1a")) << xbin.substr(0, 8);
}

TEST_F(Installed, TheProgramsAnswerUnderTheirInstalledNames) {
  for (const Binary& b : Binaries()) {
    if (!b.installed) continue;
    const Ran r = RunCommand({(Prefix() / "bin" / b.installed).string(), "--version"});
    EXPECT_EQ(r.status, 0) << b.installed;
    EXPECT_EQ(r.out, std::string(b.installed) + " (kavren) " KAVREN_VERSION "\n");
  }
}

// Refusing to start, an installed program names itself and its other
// version as they are installed.
TEST_F(Installed, RefusalsNameTheInstalledPrograms) {
  const Ran noTerminal = RunCommand({(Prefix() / "bin/kavren-appgen").string()});
  EXPECT_EQ(noTerminal.status, 2);
  EXPECT_EQ(noTerminal.err, "kavren-appgen: needs a terminal to show its screen and read keys, and has none\n");
  const Ran noDisplay = RunCommand({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                    (Prefix() / "bin/kavren-loader-window").string()});
  EXPECT_EQ(noDisplay.status, 2);
  EXPECT_EQ(noDisplay.err,
            "kavren-loader-window: cannot open a window (no X11 or Wayland display); run kavren-loader in a terminal "
            "instead\n");
}

// The menu entries pass desktop-file-validate and start installed programs.
TEST_F(Installed, DesktopEntriesAreValidAndNameInstalledPrograms) {
  if (!Need("desktop-file-validate")) return;
  for (const char* entry : {"kavren-appgen-window", "kavren-loader-window"}) {
    const fs::path file = Prefix() / "share/applications" / (std::string(entry) + ".desktop");
    const Ran v = RunCommand({"desktop-file-validate", file.string()});
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_EQ(v.out + v.err, "") << "validator hints for " << entry;
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("\nIcon=" + std::string(entry) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nTerminal=false\n"), std::string::npos) << text;
    // Every word of the command line that is a path names an installed program.
    const std::size_t at = text.find("\nExec=");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string exec = text.substr(at + 6, text.find('\n', at + 6) - at - 6);
    int programs = 0;
    for (std::size_t w = 0; w < exec.size();) {
      const std::size_t end = std::min(exec.find(' ', w), exec.size());
      const std::string word = exec.substr(w, end - w);
      if (word.starts_with("/")) {
        ++programs;
        EXPECT_TRUE(word.starts_with(Prefix().string() + "/")) << word;
        EXPECT_EQ(::access(word.c_str(), X_OK), 0) << word;
      }
      w = end + 1;
    }
    EXPECT_GE(programs, 1) << exec;
    EXPECT_NE(exec.find("/bin/" + std::string(entry)), std::string::npos) << exec;
  }
}

struct Png {
  int width = 0, height = 0;
  bool alpha = false;
  std::vector<std::uint8_t> rgba;
};

Png ReadRgba(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
  png.alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
  image.format = PNG_FORMAT_RGBA;
  png.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) return {};
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  return png;
}

// Each icon a PNG of its folder's size: the art on an opaque middle, the
// corners rounded off to transparency.
TEST_F(Installed, IconsArePngsOfTheirSizes) {
  for (const char* icon : {"kavren-appgen-window", "kavren-loader-window"})
    for (const int size : {16, 32, 48, 64, 128, 256}) {
      const std::string side = std::to_string(size);
      const fs::path file = Prefix() / "share/icons/hicolor" / (side + "x" + side) / "apps" / (std::string(icon) + ".png");
      const Png png = ReadRgba(file.string());
      ASSERT_EQ(png.width, size) << file;
      ASSERT_EQ(png.height, size) << file;
      EXPECT_TRUE(png.alpha) << file;
      auto at = [&](int x, int y) { return &png.rgba[(static_cast<std::size_t>(y) * size + x) * 4]; };
      EXPECT_LT(at(0, 0)[3], 128) << file << ": a corner not transparent";
      EXPECT_LT(at(size - 1, size - 1)[3], 128) << file;
      EXPECT_EQ(at(size / 2, 1)[3], 255) << file << ": an edge's middle not opaque";
      // Bright colours of the art, not a black square.
      int bright = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) bright += at(x, y)[0] > 160 && at(x, y)[3] == 255;
      EXPECT_GT(bright, size * size / 40) << file;
    }
}

TEST_F(Installed, ManPagesRead) {
  if (!Need("man")) return;
  for (const char* page : {"kavren-appgen", "kavren-loader", "kavren-appgen-window", "kavren-loader-window",
                           "kavren-assetc"}) {
    const fs::path file = Prefix() / "share/man/man1" / (std::string(page) + ".1.gz");
    const Ran r = RunCommand({"env", "MANWIDTH=80", "MAN_KEEP_FORMATTING=", "man", "-l", "-P", "cat", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << page;
    EXPECT_NE(r.out.find("kavren " KAVREN_VERSION), std::string::npos) << page << ": no version in\n" << r.out;
  }
  // The art pack where this prefix put it.
  for (const char* page : {"kavren-appgen", "kavren-assetc"}) {
    const fs::path file = Prefix() / "share/man/man1" / (std::string(page) + ".1.gz");
    const std::string source = RunCommand({"gzip", "-dc", file.string()}).out;
    EXPECT_NE(source.find((Prefix() / "share/kavren/artpack/").string()), std::string::npos) << page;
    EXPECT_EQ(source.find("/usr/share/kavren"), std::string::npos) << page;
    EXPECT_EQ(source.find("@ARTPACK_DIR@"), std::string::npos) << page;
  }
}

// Started as a user starts it, from the prefix, the installed appgen shows
// its menu, takes an application and writes its file in the current folder.
TEST_F(Installed, AppgenRunsToItsMenuAndWritesItsFile) {
  TempDir dir;
  pty::Session s({(Prefix() / "bin/kavren-appgen").string()}, e2e::In(dir));
  ASSERT_TRUE(s.WaitFor(e2e::MenuShown, e2e::kTimeoutMs)) << s.Screen().Text(20);
  s.Type(e2e::kEnter);
  ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return fs::exists(dir.path / "kvrn_an.APP"); },
                        e2e::kTimeoutMs));
  std::string typing = "again" + e2e::kEnter;
  for (int field = 2; field <= 18; ++field) typing += e2e::kEnter;
  s.Type(typing);
  EXPECT_TRUE(s.WaitFor([&](const pty::VirtualTerminal&) { return dir.Read("kvrn_an.APP") == appgen_files::kArtistAgainFile; },
                        e2e::kTimeoutMs))
      << dir.Read("kvrn_an.APP");
}

// What the menu entry starts appgen through: the user's documents folder
// when xdg-user-dirs names one that is there, else the home folder.
TEST_F(Installed, StartedFromTheMenuTheProgramRunsInTheDocumentsFolder) {
  if (!Need("xdg-user-dir")) return;
  const struct {
    const char* name;
    const char* userDirs;  // ~/.config/user-dirs.dirs; nullptr: none
    bool makeFolder;
    const char* expected;  // under the home folder
  } cases[] = {
      {"a documents folder set up", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", true, "/Papers"},
      {"one set up but not made", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", false, ""},
      {"none set up", nullptr, false, ""},
  };
  const std::string start = (Prefix() / "libexec/kavren/kavren-desktop-start").string();
  for (const auto& c : cases) {
    TempDir home;
    if (c.userDirs) home.Write(".config/user-dirs.dirs", c.userDirs);
    if (c.makeFolder) fs::create_directory(home.path / "Papers");
    TempDir elsewhere;
    const Ran r = RunCommand({"env", "-i", "HOME=" + home.path.string(), "PATH=/usr/bin:/bin", start, "/bin/pwd"},
                             elsewhere.path.string());
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, home.path.string() + c.expected + "\n") << c.name;
  }
}

bool Eventually(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The menu entry as a desktop starts it: GLib's launcher (the one GNOME's
// menus use) runs the installed entry on an X server of the test's own, for
// a user whose xdg-user-dirs name a documents folder; the application typed
// into the window is written there, not where the launcher ran.
TEST_F(Installed, TheMenuEntryRunsAppgenWindowInTheDocumentsFolder) {
  if (!Need("gio") || !Need("xdotool") || !Need("xdg-user-dir")) return;
  xtest::XServer x;
  TempDir home;
  home.Write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
  fs::create_directory(home.path / "Documents");
  TempDir elsewhere;
  const fs::path entry = Prefix() / "share/applications/kavren-appgen-window.desktop";
  // The program keeps the launcher's output open: that goes to a file, so
  // the launcher's end is not waited for past its own.
  const std::string log = (elsewhere.path / "launch.log").string();
  const Ran launch = RunCommand({"env", "HOME=" + home.path.string(), "XDG_CONFIG_HOME=" + (home.path / ".config").string(),
                                 "sh", "-c", "exec gio launch \"$0\" > \"$1\" 2>&1", entry.string(), log},
                                elsewhere.path.string());
  ASSERT_EQ(launch.status, 0) << ReadFile(log);

  std::string window;
  ASSERT_TRUE(Eventually([&] {
    std::istringstream ids(xtest::Run({"xdotool", "search", "--onlyvisible", "--name", "^appgen$"}));
    return static_cast<bool>(ids >> window);
  }, e2e::kTimeoutMs)) << "no window of appgen";
  // The launcher does not wait for the program: it is ended here, whatever
  // the test found (SIGTERM: it writes its files out and leaves).
  const pid_t pid = std::stoi("0" + xtest::Run({"xdotool", "getwindowpid", window}));
  ASSERT_GT(pid, 0);
  struct Ender {
    pid_t pid;
    ~Ender() { ::kill(pid, SIGTERM); }
  } ender{pid};
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), home.path / "Documents");

  const fs::path file = home.path / "Documents/kvrn_an.APP";
  xtest::Run({"xdotool", "windowfocus", "--sync", window});
  // The menu waits for its first key once it has faded in; Enter before
  // then waits in the keyboard's queue, as on the PC.
  xtest::Run({"xdotool", "key", "--delay", "20", "Return"});
  ASSERT_TRUE(Eventually([&] { return fs::exists(file); }, e2e::kTimeoutMs)) << "no " << file;
  std::vector<std::string> keys = {"xdotool", "type", "--delay", "20", "again"};
  xtest::Run(keys);
  keys = {"xdotool", "key", "--delay", "20"};
  for (int field = 1; field <= 18; ++field) keys.push_back("Return");
  xtest::Run(keys);
  EXPECT_TRUE(Eventually([&] { return ReadFile(file) == appgen_files::kArtistAgainFile; }, e2e::kTimeoutMs))
      << ReadFile(file);
  EXPECT_FALSE(fs::exists(elsewhere.path / "kvrn_an.APP"));
  EXPECT_EQ(ReadFile(log), "") << "the launcher or the program said something";
}

}  // namespace
}  // namespace install_test
