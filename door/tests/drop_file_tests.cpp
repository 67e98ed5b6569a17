// Drop files as boards write them, and the faults a broken one has.
#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace door {
namespace {

// The line end follows the last line too, and no lines at all give an empty text.
std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

// DOOR32.SYS as a telnet board writes it for caller 27 on node 3.
const std::vector<std::string> kDoor32 = {"2", "7", "115200", "Synchronet 3.20", "27", "Bob Marx", "EDITOR",
                                          "100", "45", "1", "3"};

std::vector<std::string> DoorSys(int lines) {
  std::vector<std::string> v(static_cast<std::size_t>(lines), "0");
  v[0] = "COM1:";
  v[3] = "4";
  v[9] = "Rick Greer";
  v[17] = "7560";
  v[18] = "126";
  v[19] = "GR";
  v[25] = "12";
  if (lines >= 36) v[35] = "RICKG";
  return v;
}

std::vector<std::string> Chain() {
  std::vector<std::string> v(31, "0");
  v[0] = "27";
  v[1] = "EDITOR";
  v[2] = "Bob Marx";
  v[13] = "1";
  v[15] = "86220";
  return v;
}

const std::vector<std::string> kDorinfo = {"THE BOARD", "PAT", "MARR", "COM1", "2400 BAUD,N,8,1", "0", "BOB", "MARX",
                                           "Lewisville, Tx.", "1", "30", "58", "-1"};

// One table for every format: the same eight fields are checked whichever parser ran. Times are
// expected in seconds, so the 45 minutes of kDoor32 are 2700, and a format that gives no socket
// leaves -1.
TEST(DropFile, ReadsWhatEachFormatGives) {
  struct Case {
    const char* name;
    DropKind kind;
    std::string text;
    int nameNode;
    long user;
    const char* alias;
    const char* real;
    long seconds;
    int node;
    bool ansi;
    Connection connection;
    int socket;
  };
  const Case cases[] = {
      {"door32", DropKind::kDoor32, Join(kDoor32), 0, 27, "EDITOR", "Bob Marx", 2700, 3, true, Connection::kSocket, 7},
      {"door32 with LF ends and an EOF byte", DropKind::kDoor32, Join(kDoor32, "\n") + "\x1a", 0, 27, "EDITOR",
       "Bob Marx", 2700, 3, true, Connection::kSocket, 7},
      {"door.sys 52 lines", DropKind::kDoorSys, Join(DoorSys(52)), 0, 12, "RICKG", "Rick Greer", 7560, 4, true,
       Connection::kStdio, -1},
      {"door.sys 31 lines: the alias is the name", DropKind::kDoorSys, Join(DoorSys(31)), 0, 12, "Rick Greer",
       "Rick Greer", 7560, 4, true, Connection::kStdio, -1},
      {"chain.txt: seconds", DropKind::kChainTxt, Join(Chain()), 0, 27, "EDITOR", "Bob Marx", 86220, 0,
       true, Connection::kStdio, -1},
      {"dorinfo: node from its name, no user number", DropKind::kDorinfo, Join(kDorinfo), 5, 0, "BOB MARX",
       "BOB MARX", 3480, 5, true, Connection::kStdio, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DropResult r = ParseDropFile(c.kind, c.text, c.nameNode);
    // Stops the test here, since the checks below dereference r.file.
    ASSERT_TRUE(r.file) << r.error.line << ": " << r.error.reason;
    EXPECT_EQ(r.file->userNumber, c.user);
    EXPECT_EQ(r.file->alias, c.alias);
    EXPECT_EQ(r.file->realName, c.real);
    EXPECT_EQ(r.file->secondsLeft, c.seconds);
    EXPECT_EQ(r.file->node, c.node);
    EXPECT_EQ(r.file->ansi, c.ansi);
    EXPECT_EQ(r.file->connection, c.connection);
    EXPECT_EQ(r.file->socket, c.socket);
  }
}

// Connection and emulation are changed together in each format: kind 0 or COM0: means a local
// caller, and emulation 0 or NG means no ANSI. The rest of each file stays valid, so parsing must
// still succeed.
TEST(DropFile, EmulationAndConnectionKinds) {
  std::vector<std::string> local = kDoor32;
  local[0] = "0";
  local[9] = "0";
  DropResult r = ParseDropFile(DropKind::kDoor32, Join(local));
  ASSERT_TRUE(r.file);
  EXPECT_EQ(r.file->connection, Connection::kLocal);
  EXPECT_FALSE(r.file->ansi);
  std::vector<std::string> sys = DoorSys(52);
  sys[0] = "COM0:";
  sys[19] = "NG";
  r = ParseDropFile(DropKind::kDoorSys, Join(sys));
  ASSERT_TRUE(r.file);
  EXPECT_EQ(r.file->connection, Connection::kLocal);
  EXPECT_FALSE(r.file->ansi);
}

// Each text has one fault, and the parser has to report its line counted from 1 along with a word
// that tells what was expected there.
TEST(DropFile, NamesTheLineAtFault) {
  struct Case {
    const char* name;
    DropKind kind;
    std::string text;
    int line;
    const char* reasonHas;
  };
  // Takes the line number as the error reports it, from 1, and changes a copy, so kDoor32 stays
  // good for the other cases.
  auto door32 = [](std::size_t line, const char* value) {
    std::vector<std::string> v = kDoor32;
    v[line - 1] = value;
    return Join(v);
  };
  std::vector<std::string> short32(kDoor32.begin(), kDoor32.begin() + 9);
  std::vector<std::string> sys = DoorSys(52);
  sys[19] = "XX";
  std::vector<std::string> chain = Chain();
  chain[15] = "lots";
  std::vector<std::string> dorinfo = kDorinfo;
  dorinfo[3] = "LPT1";
  const Case cases[] = {
      {"empty file", DropKind::kDoor32, "", 1, "missing"},
      {"cut short", DropKind::kDoor32, Join(short32), 10, "missing"},
      {"connection kind 3", DropKind::kDoor32, door32(1, "3"), 1, "connection kind"},
      {"negative handle", DropKind::kDoor32, door32(2, "-1"), 2, "handle"},
      {"user 0", DropKind::kDoor32, door32(5, "0"), 5, "user number"},
      {"user number as text", DropKind::kDoor32, door32(5, "../../etc"), 5, "user number"},
      {"minutes with letters", DropKind::kDoor32, door32(9, "45m"), 9, "minutes"},
      {"minutes beyond a year", DropKind::kDoor32, door32(9, "99999999"), 9, "minutes"},
      {"emulation 7", DropKind::kDoor32, door32(10, "7"), 10, "emulation"},
      {"node 0", DropKind::kDoor32, door32(11, "0"), 11, "node"},
      {"door.sys of 30 lines", DropKind::kDoorSys, Join(DoorSys(30)), 31, "missing"},
      {"door.sys graphics", DropKind::kDoorSys, Join(sys), 20, "graphics"},
      {"chain seconds", DropKind::kChainTxt, Join(chain), 16, "seconds"},
      {"dorinfo port", DropKind::kDorinfo, Join(dorinfo), 4, "COM port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No node is passed for the file's name, as none of these faults depends on it.
    const DropResult r = ParseDropFile(c.kind, c.text);
    EXPECT_FALSE(r.file);
    EXPECT_EQ(r.error.line, c.line);
    EXPECT_NE(r.error.reason.find(c.reasonHas), std::string::npos) << r.error.reason;
  }
}

TEST(DropFile, KindAndNodeByName) {
  EXPECT_EQ(KindOfName("/bbs/node3/DOOR32.SYS"), DropKind::kDoor32);
  EXPECT_EQ(KindOfName("door.sys"), DropKind::kDoorSys);
  EXPECT_EQ(KindOfName("/x/Chain.Txt"), DropKind::kChainTxt);
  EXPECT_EQ(KindOfName("/x/DORINFO1.DEF"), DropKind::kDorinfo);
  EXPECT_FALSE(KindOfName("/x/door32.sys.bak"));
  EXPECT_FALSE(KindOfName("/door32.sys/x"));
  EXPECT_EQ(NodeOfName("/x/dorinfo7.def"), 7);
  EXPECT_EQ(NodeOfName("/x/DORINFOB.DEF"), 11);
  EXPECT_EQ(NodeOfName("/x/door32.sys"), 0);
}

}  // namespace
}  // namespace door
