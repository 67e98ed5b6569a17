// The key script: what a line gives, and what is refused with its line.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/share/key_script.h"

namespace share {
namespace {

// Spells the keys as one string to compare: the time, a colon, an x for an extended key, the code
// and a space. Up at 10 ms reads "10:x72 ", so an expected string needs its last space too.
std::string Keys(const KeyScript& s) {
  std::string out;
  for (const ScriptedKey& k : s.keys)
    out += std::to_string(k.atMs) + (k.extended ? ":x" : ":") + std::to_string(k.code) + " ";
  return out;
}

// A time with a plus counts from the line before: 100 then +50 gives 150, and 5000 then +1500
// stops at 6500. Quoted text gives one key for each character, a # inside it included, and an
// empty text gives none.
TEST(KeyScript, GivesEachKeyAtItsTime) {
  const struct {
    const char* text;
    const char* keys;
    long long stopMs;  // -1: none
  } cases[] = {
      {"100 Enter\n", "100:13 ", -1},
      {"100 enter ESC\n+50 Space Tab backspace\n", "100:13 100:27 150:32 150:9 150:8 ", -1},
      {"10 Up Down Left Right Home End PgUp PgDn F1 F10\n",
       "10:x72 10:x80 10:x75 10:x77 10:x71 10:x79 10:x73 10:x81 10:x59 10:x68 ", -1},
      {"  # a comment\n\n200 \"R w#\" Enter # typed\n+0 \"\"  Esc\n", "200:82 200:32 200:119 200:35 200:13 200:27 ", -1},
      {"5000 Enter\n+1500 stop\n", "5000:13 ", 6500},
      {"0 Enter\r\n0 Esc\r\n", "0:13 0:27 ", -1},
  };
  for (const auto& c : cases) {
    const KeyScript s = ParseKeyScript(c.text);
    EXPECT_EQ(Keys(s), c.keys) << c.text;
    EXPECT_EQ(s.endMs.value_or(-1), c.stopMs) << c.text;
  }
}

TEST(KeyScript, RefusesWithTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"100 Enter\n200 Hyper\n", "line 2: unknown key 'Hyper'"},
      {"900 Enter\n800 Esc\n", "line 2: the time goes back"},
      {"soon Enter\n", "line 1: 'soon' is no time in milliseconds (up to a day)"},
      {"-5 Enter\n", "line 1: '-5' is no time in milliseconds (up to a day)"},
      {"+ Enter\n", "line 1: '+' is no time in milliseconds (up to a day)"},
      {"99999999999999999999 Enter\n", "line 1: '99999999999999999999' is no time in milliseconds (up to a day)"},
      {"86400000 Enter\n+1 Esc\n", "line 2: a time past a day"},
      {"100\n", "line 1: a time without keys"},
      {"100 \"Rw\n", "line 1: a text without its closing quote"},
      {"100 \"R\xc3\xa9\"\n", "line 1: a text may hold printable ASCII only"},
      {"100 stop\n200 Enter\n", "line 2: a line after the stop"},
  };
  for (const auto& c : cases) {
    try {
      ParseKeyScript(c.text);
      // Reached only when the parser threw nothing.
      ADD_FAILURE() << "taken: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

}  // namespace
}  // namespace share
