/*
 * Runs a private sshd for a test. The constructor makes the host and user keys, writes
 * authorized_keys and the configuration into one folder, starts the server and returns once a
 * connection to its port succeeds; it throws if five ports fail. The ssh command line and the log
 * are later read from that same folder. pid_ ties the steps together: above 0 it names a process
 * still to be stopped, -1 means there is none.
 */
#include "tests/real_terminals/sshd.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/real_terminals/processes.h"
#include "tests/support/child_wait.h"
#include "tests/support/free_port.h"

namespace real_terminals {

namespace fs = std::filesystem;

Sshd::Sshd(const fs::path& dir, const std::string& keyOptions) : dir_(dir) {
  fs::create_directories(dir);
  for (const char* key : {"host_key", "user_key"}) {
    int status = -1;
    // ssh-keygen asks before it overwrites a key, and its standard input is /dev/null here: `dir`
    // must not hold keys from an earlier run.
    RunForOutput({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (dir / key).string()}, &status);
    if (status != 0) throw std::runtime_error(std::string("ssh-keygen failed for ") + key);
  }
  {
    std::ifstream pub(dir / "user_key.pub");
    const std::string key{std::istreambuf_iterator<char>(pub), {}};
    std::ofstream(dir / "authorized_keys") << (keyOptions.empty() ? "" : keyOptions + " ") << key;
  }
  // Run as root, sshd wants its privilege separation folder, which the
  // package makes only at boot.
  if (::geteuid() == 0) ::mkdir("/run/sshd", 0755);
  // A free port may be taken by another program before sshd binds it:
  // then sshd ends, and another port is tried.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = testsupport::FreePort();
    std::ofstream(dir / "sshd_config") << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey "
                                       << (dir / "host_key").string() << "\nPidFile " << (dir / "sshd.pid").string()
                                       << "\nAuthorizedKeysFile " << (dir / "authorized_keys").string()
                                       << "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                          "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                                          "PrintMotd no\nPrintLastLog no\n";
    // -D keeps sshd in the foreground, so pid_ is the server itself and can be waited for and
    // stopped. Start truncates the log, so after several tries it holds only the last one.
    pid_ = Start({"/usr/sbin/sshd", "-D", "-e", "-f", (dir / "sshd_config").string()}, {},
                 (dir / "sshd.log").string());
    if (Listening()) return;
    if (pid_ > 0) Stop(pid_);
    pid_ = -1;
  }
  throw std::runtime_error("sshd did not take a port in 5 tries: " + Log());
}

Sshd::~Sshd() {
  if (pid_ > 0) Stop(pid_);
}

std::vector<std::string> Sshd::SshArgv() const {
  return {"/usr/bin/ssh", "-F", "/dev/null", "-p", std::to_string(port_), "-i", (dir_ / "user_key").string(),
          "-o", "IdentitiesOnly=yes", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
          "-o", "LogLevel=ERROR"};
}

std::string Sshd::SshCommand() const {
  std::string line;
  // Joined with single spaces and no quoting, so the folder's path must hold no spaces.
  for (const std::string& a : SshArgv()) line += (line.empty() ? "" : " ") + a;
  return line;
}

std::string Sshd::Log() const {
  std::ifstream in(dir_ / "sshd.log");
  return {std::istreambuf_iterator<char>(in), {}};
}

bool Sshd::Listening() {
  for (const long long end = NowMs() + 30000; NowMs() < end; ::usleep(50'000)) {
    int status = 0;
    // Asked before connecting: if another program holds the port, a connection to it would succeed
    // as well.
    if (testsupport::WaitStatus(pid_, 0, 0, status)) {
      pid_ = -1;  // ended and reaped
      return false;
    }
    // A new socket for each try, since a socket's state after a failed connect is unspecified.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool taken = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (taken) return true;
  }
  return false;
}

}  // namespace real_terminals
