// What a board's SSH front end runs for a caller who logs in with their key
// (the key's command= in authorized_keys): the door as a standard-I/O door
// on the pty sshd made, and its wait(2) status written to STATUS when it
// ends. The caller's hang-up reaches the front end, which leads the session
// sshd made: with --forward it deals the door a board's hang-up (SIGHUP,
// 5 s, SIGTERM, 5 s, SIGKILL); with --stay it only waits, and the door,
// which the kernel does not signal, finds the hang-up on its terminal.
//
//   ssh_front_end --forward|--stay STATUS DOOR [ARGUMENTS...]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/door/board.h"
#include "tests/support/child_wait.h"

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[1], "--forward") != 0 && std::strcmp(argv[1], "--stay") != 0)) {
    std::fprintf(stderr, "usage: ssh_front_end --forward|--stay STATUS DOOR [ARGUMENTS...]\n");
    return 64;
  }
  const bool forward = std::strcmp(argv[1], "--forward") == 0;
  sigset_t hup;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &hup, nullptr);
  const pid_t door = ::fork();
  if (door < 0) return 71;
  if (door == 0) {
    ::sigprocmask(SIG_UNBLOCK, &hup, nullptr);
    ::execv(argv[3], argv + 3);
    ::_exit(127);
  }
  // A door still running after this long is the test's fault to report:
  // it is killed, and the status says so.
  constexpr int kDoorMs = 180000;
  int status = -1;
  const long long end = testsupport::MonotonicUs() + kDoorMs * 1000LL;
  while (!testsupport::WaitStatus(door, 0, 0, status)) {
    if (testsupport::MonotonicUs() > end) {
      status = testsupport::WaitOrKill(door, 0);
      break;
    }
    const timespec slice{0, 20'000'000};
    if (::sigtimedwait(&hup, nullptr, &slice) == SIGHUP && forward) board::HangUp(door);
  }
  // Written aside and renamed, so the test reads a whole status or none.
  const std::string path = argv[2], part = path + ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return 73;
  const std::string text = std::to_string(status) + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written || ::rename(part.c_str(), path.c_str()) != 0) return 74;
  return 0;
}
