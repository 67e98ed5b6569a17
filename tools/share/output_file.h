#pragma once
// A file written whole or not at all: the bytes go to a scratch file made
// anew (O_EXCL) in the folder of the final name, which takes its place only
// once every byte is on the disk; a failure or an early end removes it, and
// whatever had the final name before stays as it was.
#include <cstddef>
#include <cstdint>
#include <string>

namespace share {

// The scratch file of the output being written is removed should a signal
// end the tool (Ctrl+C, a hang-up, kill); a write past the file-size limit
// fails as on a full disk instead of killing the tool. Called once at start.
void RemoveScratchOnEndingSignals();

class OutputFile {
 public:
  // Throws std::runtime_error "PATH: reason" when the folder takes no file.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Each throws std::runtime_error "PATH: reason" (the disk full, say).
  void Write(const void* data, std::size_t size);
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  // For a writer that goes back to mend what it wrote (a container's sizes).
  void Seek(std::int64_t offset, int whence);
  std::int64_t Tell() const;
  // Flushed to the disk and renamed to the final name.
  void Commit();

  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void Fail(const char* what) const;

  std::string path_;
  std::string scratch_;
  int fd_ = -1;
};

}  // namespace share
