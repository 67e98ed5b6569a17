// The man pages as the build makes them: groff reads them with every warning
// on and has nothing to say; man shows each with the sections a user looks
// for and every variable the program reads.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/install/binaries.h"
#include "tests/install/installed.h"

namespace install_test {
namespace {

TEST(ManPages, GroffWarnsOfNothingAndManShowsEverySection) {
  if (!Need("groff") || !Need("man")) return;
  for (const Binary& b : Binaries()) {
    if (!b.installed) continue;
    const std::string page = std::string(MAN_DIR) + "/" + b.installed + ".1";
    const Ran groff = RunCommand({"groff", "-man", "-ww", "-z", page});
    EXPECT_EQ(groff.status, 0) << page;
    EXPECT_EQ(groff.err, "") << page;

    const Ran man = RunCommand({"env", "MANWIDTH=80", "MAN_KEEP_FORMATTING=", "man", "-l", "-P", "cat", page});
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_EQ(man.err, "") << page;
    const std::string& text = man.out;
    std::string title = b.installed;
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(text.starts_with(title + "(1)")) << text.substr(0, 80);
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT", "FILES", "EXIT STATUS",
                                "EXAMPLES", "SEE ALSO"})
      EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << b.installed << ": no " << section;
    // man justifies the lines: blanks are counted as one here.
    std::string words;
    for (char c : text)
      if (c != ' ' || words.empty() || words.back() != ' ') words += c;
    EXPECT_NE(words.find("NAME\n " + std::string(b.installed) + " - "), std::string::npos) << b.installed << ": NAME";
    EXPECT_NE(text.find("--version"), std::string::npos) << b.installed;
    EXPECT_NE(text.find("kavren " KAVREN_VERSION), std::string::npos) << b.installed;
    for (const std::string& variable : b.environment)
      EXPECT_NE(text.find(variable), std::string::npos) << b.installed << ": " << variable << " not told";
    EXPECT_NE(text.find("64"), std::string::npos) << b.installed << ": the status of a wrong command line";
  }
}

}  // namespace
}  // namespace install_test
