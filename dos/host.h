#pragma once
// What a program's console needs from whatever shows the machine to a person:
// the host decides how a wait passes, where keys come from, and where standard
// output goes when it is not the screen. A program never sees its host.
#include <cstddef>
#include <string>

namespace dos {

class Host {
 public:
  virtual ~Host() = default;

  // The program waits this long; the host shows the machine's state first.
  virtual void Delay(unsigned ms) = 0;
  // The keyboard buffer is empty and the program wants a key: show the state
  // and return once the machine's keyboard queue holds one.
  virtual void WaitForKey() = 0;
  // Standard output: the screen (through the BIOS) or, redirected, these bytes.
  virtual bool StdoutIsScreen() const = 0;
  virtual void WriteStdout(const char* data, std::size_t size) = 0;
  // The folder that the program's current directory stands for.
  virtual std::string WorkingDirectory() const { return "."; }
  // A file the program wrote has been closed, every byte of it on disk; the
  // path is the one it was opened with in the working directory.
  virtual void FileWritten(const std::string& path) { (void)path; }
};

}  // namespace dos
