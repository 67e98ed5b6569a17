#pragma once
// Where a test sends a program's standard output other than to a terminal:
// a file, /dev/null or a pipe (a FIFO in the test's folder, whose reading
// end the test holds open, so that the program's open does not wait), and
// what reached it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "tests/support/temp_dir.h"

namespace testsupport {

enum class Sink { kFile, kDevNull, kPipe };

inline const char* SinkName(Sink sink) {
  switch (sink) {
    case Sink::kFile: return "file";
    case Sink::kDevNull: return "dev_null";
    case Sink::kPipe: return "pipe";
  }
  return "?";
}
// gtest shows a case's parameter by its name.
inline void PrintTo(Sink sink, std::ostream* os) { *os << SinkName(sink); }

class StdoutDestination {
 public:
  StdoutDestination(Sink sink, const TempDir& dir) : sink_(sink) {
    if (sink == Sink::kDevNull) {
      path_ = "/dev/null";
      return;
    }
    path_ = (dir.path / (sink == Sink::kFile ? "out.txt" : "out.fifo")).string();
    if (sink == Sink::kPipe) {
      if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + path_);
      reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
      if (reader_ < 0) throw std::runtime_error("cannot open " + path_ + " to read");
    }
    dir_ = &dir;
  }
  ~StdoutDestination() {
    if (reader_ >= 0) ::close(reader_);
  }
  StdoutDestination(const StdoutDestination&) = delete;
  StdoutDestination& operator=(const StdoutDestination&) = delete;

  // The path to give the program as its standard output.
  const std::string& Path() const { return path_; }
  // What the program wrote there so far (nothing for /dev/null).
  std::string Received() {
    if (sink_ == Sink::kFile) return dir_->Read("out.txt");
    if (sink_ == Sink::kPipe) {
      char buffer[4096];
      for (ssize_t n; (n = ::read(reader_, buffer, sizeof buffer)) > 0;) received_.append(buffer, static_cast<std::size_t>(n));
    }
    return received_;
  }

 private:
  Sink sink_;
  std::string path_;
  const TempDir* dir_ = nullptr;
  int reader_ = -1;
  std::string received_;
};

}  // namespace testsupport
