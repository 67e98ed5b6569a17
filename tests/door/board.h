#pragma once
// What a bulletin board does around a door, as the tests' own board:
// - a DOOR32.SYS written for the caller in the node's folder;
// - the hang-up a board deals a door still running when its caller goes:
//   SIGHUP, 5 s, SIGTERM, 5 s, SIGKILL;
// - SocketBoard: a telnet server on 127.0.0.1 that, for every caller,
//   negotiates character mode, writes the node's DOOR32.SYS (connection kind
//   2, the socket's descriptor) and starts the door with that descriptor and
//   no terminal, as a board hands a socket door its caller.
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace board {

struct Caller {
  int kind = 2;    // 0 local, 1 serial, 2 telnet
  int handle = 0;  // the socket's descriptor
  long user = 1;
  std::string alias = "CALLER";
  int minutes = 60;
  int node = 1;
};
std::string Door32(const Caller& c);

// The process has ended (a zombie not yet reaped, or gone).
bool Ended(pid_t pid);
// SIGHUP, then SIGTERM and SIGKILL each 5 s later while it has not ended;
// returns the last signal sent.
int HangUp(pid_t pid);

class SocketBoard {
 public:
  // `door` is the door's command line; the board adds --door NODE/door32.sys.
  SocketBoard(std::vector<std::string> door, std::string nodesDir);
  ~SocketBoard();
  SocketBoard(const SocketBoard&) = delete;
  SocketBoard& operator=(const SocketBoard&) = delete;

  int Port() const { return port_; }
  // How many doors have ended, and their wait(2) statuses in that order.
  std::vector<int> Statuses();
  // The door of the caller on `node` (from 1); 0 before it started.
  pid_t DoorOf(int node);

 private:
  void Serve();
  void Start(int socket, int node);

  std::vector<std::string> door_;
  std::string nodesDir_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<pid_t> running_, byNode_;
  std::vector<int> statuses_;
  std::thread thread_;
};

}  // namespace board
