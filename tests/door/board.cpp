/*
 * Runs a small board on a thread of its own: it accepts callers on loopback, starts a door process
 * for each and collects the exit statuses. The constructor has the socket listening before the
 * thread starts, and the thread then alternates between accepting a caller and reaping ended
 * doors. The lists of process ids and statuses are shared with the callers of Statuses and DoorOf,
 * so a mutex guards them. Separate helpers write the drop file's text, tell from /proc whether a
 * process has ended, and hang up on one with rising signals.
 */
#include "tests/door/board.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace board {
namespace {

constexpr int kBetweenSignalsMs = 5000;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool EndedWithin(pid_t pid, int ms) {
  const long long until = NowMs() + ms;
  while (NowMs() < until) {
    if (Ended(pid)) return true;
    ::usleep(10'000);
  }
  // One last look after the deadline, so a process that ended during the final sleep still counts
  // as ended in time.
  return Ended(pid);
}

}  // namespace

// Readers of the drop file go by line position, so the eleven lines must keep their order and CRLF
// ends.
std::string Door32(const Caller& c) {
  std::ostringstream s;
  s << c.kind << "\r\n" << c.handle << "\r\n115200\r\nTest Board 1.0\r\n" << c.user << "\r\nReal " << c.alias
    << "\r\n" << c.alias << "\r\n50\r\n" << c.minutes << "\r\n1\r\n" << c.node << "\r\n";
  return s.str();
}

bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // No stat line to read means the process is gone and already reaped.
  if (!std::getline(stat, line)) return true;
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the
  // search runs from the right. In "42 (my door) Z 1" the last ")" is at index 11 and the state
  // letter at 13.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

int HangUp(pid_t pid) {
  for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
    ::kill(pid, sig);
    // Nothing waits after SIGKILL, so on that return the process may still be going down. An
    // earlier signal is returned once Ended has confirmed the end; reaping is left to the parent.
    if (sig == SIGKILL || EndedWithin(pid, kBetweenSignalsMs)) return sig;
  }
  return SIGKILL;
}

SocketBoard::SocketBoard(std::vector<std::string> door, std::string nodesDir)
    : door_(std::move(door)), nodesDir_(std::move(nodesDir)) {
  // Close-on-exec keeps the listening socket out of the doors, which would otherwise inherit it.
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;  // a free port
  socklen_t size = sizeof a;
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0 ||
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    throw std::runtime_error("the board cannot listen on 127.0.0.1");
  // getsockname has overwritten the requested port 0 with the one the system chose.
  port_ = ntohs(a.sin_port);
  // Started last, because Serve reads listen_ at once.
  thread_ = std::thread([this] { Serve(); });
}

SocketBoard::~SocketBoard() {
  stop_ = true;
  // Joined before the socket is closed, so Serve cannot poll a closed descriptor or add a door
  // while the rest are being killed.
  thread_.join();
  ::close(listen_);
  std::lock_guard<std::mutex> lock(mutex_);
  for (pid_t pid : running_) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

std::vector<int> SocketBoard::Statuses() {
  std::lock_guard<std::mutex> lock(mutex_);
  return statuses_;
}

pid_t SocketBoard::DoorOf(int node) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Node 1 is at index 0. The entry stays after its door has ended, so a nonzero result does not
  // mean the door still runs.
  return node >= 1 && static_cast<std::size_t>(node) <= byNode_.size() ? byNode_[static_cast<std::size_t>(node - 1)]
                                                                         : 0;
}

void SocketBoard::Start(int socket, int node) {
  // Character mode, 8-bit data both ways: the board echoes, the caller's
  // client sends every key as typed.
  const unsigned char negotiate[] = {255, 251, 1, 255, 251, 3, 255, 253, 3, 255, 251, 0, 255, 253, 0};
  ::send(socket, negotiate, sizeof negotiate, MSG_NOSIGNAL);
  const std::string nodeDir = nodesDir_ + "/node" + std::to_string(node);
  ::mkdir(nodeDir.c_str(), 0700);
  Caller c;
  // The number stays valid in the door, since fork and exec keep descriptor numbers.
  c.handle = socket;
  c.user = 100 + node;
  c.alias = "CALLER" + std::to_string(node);
  c.node = node;
  std::ofstream(nodeDir + "/door32.sys", std::ios::binary) << Door32(c);
  std::vector<std::string> argv = door_;
  argv.push_back("--door");
  argv.push_back(nodeDir + "/door32.sys");
  // These pointers lead into argv's strings, so argv must stay unchanged until the exec.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const std::string log = nodeDir + "/door.log";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal: the socket is all the door has
    const int null = ::open("/dev/null", O_RDONLY);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::fcntl(socket, F_SETFD, 0);  // the one descriptor the door inherits
    ::setenv("SBBSNODE", nodeDir.c_str(), 1);
    ::setenv("TERM", "ansi-bbs", 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(socket);
  // Locked only for the lists, so a test asking for statuses does not wait for the file writing
  // and the fork.
  std::lock_guard<std::mutex> lock(mutex_);
  running_.push_back(pid);
  if (byNode_.size() < static_cast<std::size_t>(node)) byNode_.resize(static_cast<std::size_t>(node), 0);
  byNode_[static_cast<std::size_t>(node - 1)] = pid;
}

void SocketBoard::Serve() {
  // Counts up for each accepted caller and is not reused after a door ends: the third caller gets
  // node 3 even if node 1 is free.
  int nodes = 0;
  while (!stop_) {
    pollfd p{listen_, POLLIN, 0};
    // The 20 ms limit lets the loop notice stop_ and reap doors while no caller comes.
    if (::poll(&p, 1, 20) > 0) {
      const int s = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (s >= 0) Start(s, ++nodes);
    }
    // Taken after Start has returned, as Start locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
      int status = 0;
      // WNOHANG gives 0 for a door still running, which stays listed. The status is kept raw, for
      // WIFEXITED and its like to decode.
      if (::waitpid(*it, &status, WNOHANG) == *it) {
        statuses_.push_back(status);
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace board
