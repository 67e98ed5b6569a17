#pragma once
// The drop files a bulletin board writes for a door before it starts it:
// who the caller is, how long they may stay, what their terminal shows and
// how they are connected. Four formats are read, each a plain text file of
// lines (CR LF or LF):
//   DOOR32.SYS    11 lines: connection kind (0 local, 1 serial, 2 telnet) and
//                 handle, baud, the board's name, user record number, real
//                 name, alias, security level, minutes left, emulation
//                 (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 max graphics), node
//   DOOR.SYS      31 or 52 lines: the COM port (COM0: local) on line 1, node
//                 on 4, full name on 10, seconds and minutes left on 18 and 19,
//                 GR/NG graphics on 20, the user's record number on 26, the
//                 alias on 36 (52 only)
//   CHAIN.TXT     user number, alias, real name on lines 1-3, ANSI on 14,
//                 seconds allowed on 16
//   DORINFOn.DEF  13 lines: the COM port (COM0 local) on line 4, the caller's
//                 first and last name on 7 and 8, emulation (0 TTY, 1 ANSI,
//                 2 Avatar) on 10, minutes left on 12; no user number, the
//                 node in the file's name
// The kind is told by the file's name, whatever its case.
#include <optional>
#include <string>

namespace door {

enum class DropKind { kDoor32, kDoorSys, kChainTxt, kDorinfo };

// How the caller's bytes reach the door.
enum class Connection {
  kLocal,   // the sysop at the board's own console
  kStdio,   // the board's pty or pipes: standard input and output
  kSocket,  // the caller's telnet socket, as a descriptor the door inherited
};

struct DropFile {
  DropKind kind = DropKind::kDoor32;
  Connection connection = Connection::kStdio;
  int socket = -1;  // the descriptor, for kSocket
  // The board's number for the caller; 0 when the format has none (DORINFO).
  long userNumber = 0;
  std::string alias, realName;
  long secondsLeft = 0;  // the caller's time left on the board
  bool ansi = false;  // the caller's terminal takes ANSI (or more)
  int node = 0;       // 0 when not told
};

// A line of a drop file that cannot be used, with the reason.
struct DropError {
  int line = 0;  // from 1; 0 when it is the file as a whole
  std::string reason;
};

// The kind named by the file's last path component; none for a name that is
// none of the four.
std::optional<DropKind> KindOfName(const std::string& path);
// The node a DORINFOn.DEF's name gives (1-9, A-Z for 10-35); 0 for none.
int NodeOfName(const std::string& path);

// Reads `text`, the whole file, as a drop file of `kind`. `node` is the node
// that the file's name gives (DORINFO3.DEF), 0 when none.
struct DropResult {
  std::optional<DropFile> file;
  DropError error;
};
DropResult ParseDropFile(DropKind kind, const std::string& text, int node = 0);

}  // namespace door
