#pragma once
// What the install and the package tests share: commands run to their end,
// the files a folder holds, icons read back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"

namespace install_test {

// The program's path on the PATH; empty when it is not there.
inline std::string Which(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string dir = dirs.substr(at, end - at);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    at = end + 1;
  }
  return "";
}

// Fails the test, naming the way to get it, when a program the suite needs
// is not on the PATH; tools/install_packages.sh installs every one.
inline bool Need(const std::string& program) {
  if (!Which(program).empty()) return true;
  ADD_FAILURE() << program << " is missing: bash tools/install_packages.sh installs it";
  return false;
}

struct Ran {
  int status = -1;  // the exit status; -1 when it did not exit
  std::string out, err;
};

// Runs a command with no terminal, in `workingDirectory` when given.
inline Ran RunCommand(const std::vector<std::string>& argv, const std::string& workingDirectory = "",
                      int timeoutMs = 120000) {
  std::vector<std::string> found = argv;
  found[0] = Which(argv[0]);
  if (found[0].empty()) return {-1, "", argv[0] + " is not on the PATH"};
  const pty::Outcome o = pty::RunWithoutTerminal(found, workingDirectory, timeoutMs);
  return {WIFEXITED(o.status) ? WEXITSTATUS(o.status) : -1, o.stdoutText, o.stderrText};
}

// The bytes of a file; empty when there is none.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every file and symbolic link under `root`, as paths relative to it.
inline std::set<std::string> FilesUnder(const std::filesystem::path& root) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (!e.is_directory()) files.insert(std::filesystem::relative(e.path(), root).string());
  return files;
}

// The files an install puts under its prefix, the art pack aside.
inline std::set<std::string> ExpectedInstall() {
  std::set<std::string> files = {
      "bin/kavren-appgen",
      "bin/kavren-loader",
      "bin/kavren-appgen-window",
      "bin/kavren-loader-window",
      "bin/kavren-assetc",
      "libexec/kavren/kavren-desktop-start",
      "share/applications/kavren-appgen-window.desktop",
      "share/applications/kavren-loader-window.desktop",
      "share/doc/kavren/README.md",
      "share/doc/kavren/copyright",
  };
  for (const char* page : {"kavren-appgen", "kavren-loader", "kavren-appgen-window", "kavren-loader-window",
                           "kavren-assetc"})
    files.insert(std::string("share/man/man1/") + page + ".1.gz");
  for (const char* icon : {"kavren-appgen-window", "kavren-loader-window"})
    for (const int size : {16, 32, 48, 64, 128, 256})
      files.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + icon +
                   ".png");
  return files;
}

// A few files of the art pack, one of each kind.
inline const std::vector<std::string> kArtPackSamples = {
    "share/kavren/artpack/FILE_ID.DIZ",       "share/kavren/artpack/appgen/menu.xb",
    "share/kavren/artpack/appgen/menu.bin",   "share/kavren/artpack/appgen/menu.ans",
    "share/kavren/artpack/appgen/appgen.psf", "share/kavren/artpack/loader/title.xb",
    "share/kavren/artpack/loader/loader.f16"};

}  // namespace install_test
