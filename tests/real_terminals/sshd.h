#pragma once
// An OpenSSH server of the test's own on 127.0.0.1: its own host key,
// configuration, port and log in the test's folder, the test's own user let
// in with a key made for it, stopped at the end. Nothing of the machine's
// own sshd or of the user's ~/.ssh is read or changed.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace real_terminals {

class Sshd {
 public:
  // `keyOptions` go before the user's key in its authorized_keys line
  // (`restrict,pty,command="..."`: what a caller with that key may run).
  explicit Sshd(const std::filesystem::path& dir, const std::string& keyOptions = "");
  ~Sshd();
  Sshd(const Sshd&) = delete;
  Sshd& operator=(const Sshd&) = delete;

  int Port() const { return port_; }
  // ssh's command line for this sshd and key, with nothing of the user's
  // own configuration or known hosts; the destination goes after it.
  std::vector<std::string> SshArgv() const;
  std::string SshCommand() const;  // the same as one line (for mosh --ssh)
  // What sshd said (its -e log).
  std::string Log() const;

 private:
  // Until sshd takes connections on its port (true) or has ended (false).
  bool Listening();

  std::filesystem::path dir_;
  int port_ = -1;
  pid_t pid_ = -1;
};

}  // namespace real_terminals
