#pragma once
// The art pack written once for every test of the suite, into a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/art/pack.h"

namespace art::test {

inline const std::string kDate = "19960612";

class PackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!folder().empty()) return;
    char name[] = "/tmp/art_pack_test_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder() = name;
    written() = WritePack(KAVREN_SOURCE_DIR, folder(), kDate);
  }
  // Removed when the test program ends.
  static std::string& folder() {
    static struct Folder {
      std::string path;
      ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
      }
    } f;
    return f.path;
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
