#include "tools/share/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "host/signals.h"

namespace share {

namespace {

// The scratch file's name for the signal handler, which may only read it:
// written whole before the file exists, cleared before it is gone.
char scratchNow[4096];
volatile std::sig_atomic_t scratchSet = 0;

void RemoveScratchAndEnd(int sig) {
  if (scratchSet) ::unlink(scratchNow);
  host::RaiseAgain(sig);
}

}  // namespace

void RemoveScratchOnEndingSignals() {
  host::IgnoreFileSizeSignal();
  for (const int sig : host::kEndingSignals) host::Catch(sig, RemoveScratchAndEnd);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  const std::filesystem::path final(path_);
  const std::filesystem::path folder = final.has_parent_path() ? final.parent_path() : ".";
  scratch_ = (folder / ("." + final.filename().string() + ".XXXXXX")).string();
  // mkostemp opens with O_CREAT | O_EXCL: never a file or a link already there.
  // The name is the handler's once mkostemp has filled in its X's: the
  // signals wait meanwhile.
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  fd_ = ::mkostemp(scratch_.data(), O_CLOEXEC);
  const int error = errno;
  if (fd_ >= 0 && scratch_.size() < sizeof scratchNow) {
    std::memcpy(scratchNow, scratch_.c_str(), scratch_.size() + 1);
    scratchSet = 1;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  if (fd_ < 0) Fail("cannot write");
  // Readable as any new file of this user's is, not mkstemp's owner-only.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile() {
  scratchSet = 0;
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(scratch_.c_str());
  }
}

void OutputFile::Fail(const char* what) const {
  throw std::runtime_error(path_ + ": " + what + " (" + std::strerror(errno) + ")");
}

void OutputFile::Write(const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      Fail("cannot write");
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void OutputFile::Seek(std::int64_t offset, int whence) {
  if (::lseek(fd_, offset, whence) < 0) Fail("cannot seek");
}

std::int64_t OutputFile::Tell() const { return ::lseek(fd_, 0, SEEK_CUR); }

void OutputFile::Commit() {
  if (::fsync(fd_) != 0) Fail("cannot write");
  if (::close(fd_) != 0) {
    fd_ = -1;
    scratchSet = 0;
    ::unlink(scratch_.c_str());
    Fail("cannot write");
  }
  fd_ = -1;
  const bool renamed = ::rename(scratch_.c_str(), path_.c_str()) == 0;
  const int error = errno;
  // A signal after the rename finds no scratch file to remove: harmless.
  scratchSet = 0;
  if (!renamed) {
    ::unlink(scratch_.c_str());
    errno = error;
    Fail("cannot write");
  }
}

}  // namespace share
