#pragma once
// headless/: the host for tests and tools, with no terminal or window. It
// includes dos/ and machine/; tests and tools include it, no other host.
//
// A host with no terminal, for tests and picture tools: a virtual clock (a
// delay returns at once and is recorded), scripted keys, standard output
// captured, files in a folder of the caller's choosing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/host.h"
#include "machine/machine.h"

namespace headless {

class HeadlessHost : public dos::Host {
 public:
  explicit HeadlessHost(machine::Machine& pc) : pc_(pc) {}

  void Delay(unsigned ms) override;
  void WaitForKey() override;
  bool StdoutIsScreen() const override { return stdoutIsScreen; }
  void WriteStdout(const char* data, std::size_t size) override { stdoutBytes.append(data, size); }
  std::string WorkingDirectory() const override { return workingDirectory; }
  void FileWritten(const std::string& path) override { filesWritten.push_back(path); }

  // Settings.
  bool stdoutIsScreen = true;
  std::string workingDirectory = ".";
  // Called before each wait passes, with the machine as the program left it.
  std::function<void(unsigned ms)> onDelay;
  // Called when the program asks for a key and none is queued; it may queue
  // keys. If the queue is still empty afterwards, the run ends (NoMoreKeys).
  std::function<void()> onKeyWanted;

  // What happened.
  std::vector<unsigned> delays;  // every wait in order, in milliseconds
  std::string stdoutBytes;       // standard output when redirected
  std::vector<std::string> filesWritten;  // files closed whole, in order
  unsigned keyWaits = 0;

  std::uint64_t TotalDelayMs() const;

 private:
  machine::Machine& pc_;
};

// Thrown when the script of keys has run out while the program waits for one.
struct NoMoreKeys {};

}  // namespace headless
