#pragma once
// The art pack written once for every test of the suite, into a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/art/pack.h"

namespace art::test {

inline const std::string kDate = "19960612";

class PackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!folder().empty()) return;
    static const testsupport::TempDir made;  // removed when the test program ends
    folder() = made.path.string();
    written() = WritePack(KAVREN_SOURCE_DIR, folder(), kDate);
  }
  static std::string& folder() {
    static std::string path;
    return path;
  }
  static std::vector<std::string>& written() {
    static std::vector<std::string> w;
    return w;
  }
  static std::string Path(const std::string& rel) { return folder() + "/" + rel; }
  static Catalogue catalogue() { return ReadCatalogue(KAVREN_SOURCE_DIR); }
  static std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }
};

}  // namespace art::test
