#pragma once
// The caller's telnet socket as the program's terminal, in a door the board
// hands its connection to as a descriptor: every IAC of the program's
// doubled going out, telnet commands taken out of the keys coming in, and
// the window size the client reports (NAWS; the board's 80x25 until it
// does). A new size is a resize, as SIGWINCH is on a terminal.
#include "door/telnet.h"
#include "terminal/tty.h"

namespace terminal {

class TelnetLink : public Link {
 public:
  ssize_t Read(int fd, char* buffer, std::size_t size) override;
  std::string Outgoing(const std::string& bytes) const override { return door::TelnetEscape(bytes); }
  bool Write(int fd, const std::string& bytes) override;
  Size WindowSize() const override;

 private:
  door::TelnetDecoder decoder_;
};

}  // namespace terminal
