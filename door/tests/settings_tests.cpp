// The door options on a command line, and the refusals a sysop sees.
#include "door/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace door {
namespace {

// A command line as main gets it. argv points into the strings of words, so a Line has to outlive
// the Arguments taken from it, and a copy's pointers would still lead into the first one's
// strings.
struct Line {
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit Line(std::vector<std::string> w) : words(std::move(w)) {
    for (std::string& s : words) argv.push_back(s.data());
  }
  // argv has no null pointer at its end here; argc alone tells where it stops.
  Arguments Take() { return TakeDoorArguments(static_cast<int>(argv.size()), argv.data()); }
};

// Good in every line: user 27, node 3, socket 7 and 45 minutes, which are read as 2700 seconds.
const char kDoor32[] = "2\r\n7\r\n115200\r\nBoard\r\n27\r\nBob Marx\r\nEDITOR\r\n100\r\n45\r\n1\r\n3\r\n";

TEST(DoorSettings, NoDoorOptionsLeaveTheLineAsItIs) {
  Line l({"appgen", "--help"});
  const Arguments a = l.Take();
  EXPECT_FALSE(a.door);
  EXPECT_TRUE(a.error.empty());
  ASSERT_EQ(a.rest.size(), 2u);
  EXPECT_STREQ(a.rest[1], "--help");
}

// Mixes both ways of giving a value, after '=' and as the next argument. All five words after the
// program's name belong to the door, so only argv[0] is left in rest.
TEST(DoorSettings, FromADropFile) {
  testsupport::TempDir dir;
  const std::string drop = dir.Write("node3/DOOR32.SYS", kDoor32);
  Line l({"appgen", "--door", drop, "--door-data=" + dir.path.string(), "--door-idle", "5"});
  const Arguments a = l.Take();
  ASSERT_TRUE(a.door) << a.error;
  EXPECT_EQ(a.rest.size(), 1u);
  EXPECT_EQ(a.door->caller.userNumber, 27);
  EXPECT_EQ(a.door->caller.node, 3);
  EXPECT_EQ(a.door->caller.secondsLeft, 2700);
  EXPECT_EQ(a.door->caller.connection, Connection::kSocket);
  EXPECT_EQ(a.door->idleMinutes, 5);
  EXPECT_FALSE(a.door->utf8);
}

// With no minutes given the caller's time is not limited, and with no socket given the connection
// is standard input and output.
TEST(DoorSettings, WithoutADropFile) {
  Line l({"loader", "--door-user", "9", "--door-node", "2", "--door-data", "/d", "--door-utf8"});
  const Arguments a = l.Take();
  ASSERT_TRUE(a.door) << a.error;
  EXPECT_EQ(a.door->caller.userNumber, 9);
  EXPECT_EQ(a.door->caller.node, 2);
  EXPECT_FALSE(a.door->timeLimited);
  EXPECT_EQ(a.door->caller.connection, Connection::kStdio);
  EXPECT_TRUE(a.door->utf8);
}

// Status 64 is for a command line that cannot be used, 65 for a drop file whose name was
// recognised but which cannot be read or parsed. No refusal leaves any door settings behind.
TEST(DoorSettings, Refusals) {
  testsupport::TempDir dir;
  const std::string good = dir.Write("door32.sys", kDoor32);
  const std::string bad = dir.Write("n1/door32.sys", "2\r\n7\r\n115200\r\nBoard\r\n27\r\nB\r\nE\r\n100\r\nlots\r\n");
  const std::string dorinfo = dir.Write("DORINFO1.DEF", "B\r\nP\r\nM\r\nCOM1\r\nx\r\n0\r\nBOB\r\nM\r\nL\r\n1\r\n30\r\n58\r\n");
  const std::string data = "--door-data=" + dir.path.string();
  struct Case {
    const char* name;
    std::vector<std::string> words;
    int status;
    std::string errorHas;
  };
  // A path ending in a slash has no file name, so the folder is refused by name, with 64, before
  // any reading; DOOR.SYS has a good name but does not exist and gives 65.
  const Case cases[] = {
      {"unknown door option", {"a", "--door-colour", "1", data}, 64, "unknown option '--door-colour'"},
      {"value missing", {"a", data, "--door"}, 64, "needs a value"},
      {"no data folder", {"a", "--door", good}, 64, "--door-data"},
      {"user as text", {"a", "--door-user", "bob", data}, 64, "whole number"},
      {"no user at all", {"a", "--door-node", "1", data}, 64, "--door-user"},
      {"not a drop file's name", {"a", "--door", dir.path.string() + "/x.txt", data}, 64, "named as none"},
      {"missing drop file", {"a", "--door", dir.path.string() + "/DOOR.SYS", data}, 65,
       dir.path.string() + "/DOOR.SYS: cannot be read"},
      {"a folder as drop file", {"a", "--door", dir.path.string() + "/n1/", data}, 64, "named as none"},
      {"malformed drop file", {"a", "--door", bad, data}, 65, bad + ":9: line 9 is not minutes"},
      {"dorinfo needs the user", {"a", "--door", dorinfo, data}, 64, "--door-user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line l(c.words);
    const Arguments a = l.Take();
    EXPECT_FALSE(a.door);
    EXPECT_EQ(a.status, c.status);
    EXPECT_NE(a.error.find(c.errorHas), std::string::npos) << a.error;
  }
  // The same file the last case refused is accepted once the user number comes from the command
  // line; node 1 comes from the digit in DORINFO1.DEF.
  Line withUser({"a", "--door", dorinfo, data, "--door-user", "4"});
  const Arguments a = withUser.Take();
  ASSERT_TRUE(a.door) << a.error;
  EXPECT_EQ(a.door->caller.userNumber, 4);
  EXPECT_EQ(a.door->caller.node, 1);
}

}  // namespace
}  // namespace door
