#include "appgen/application_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "display/runtime.h"

namespace appgen {
namespace {

constexpr const char* nothingWritten = "nOthing was written.";
constexpr const char* applicationKept = "yOur last applicatiOn is left as it was.";

// Copies the application to a scratch file beside the backup, on disk before
// it takes the backup's place, so an older backup survives a copy that fails.
bool CopyToBackup(const std::string& applicationPath, const std::string& backupPath) {
  const std::string scratch = backupPath + "~";
  std::error_code failure;
  std::filesystem::copy_file(applicationPath, scratch, std::filesystem::copy_options::overwrite_existing,
                             failure);
  if (!failure) {
    const int fd = ::open(scratch.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0 || ::rename(scratch.c_str(), backupPath.c_str()) != 0)
      failure.assign(errno, std::generic_category());
    if (fd >= 0) ::close(fd);
  }
  if (failure) {
    ::unlink(scratch.c_str());
    errno = failure.value();
    return false;
  }
  return true;
}

}  // namespace

dos::File* StartApplicationFile(const char* name, const char* backupName, StartFault& fault) {
  const std::string path = dos::PathOf(name);
  // Not emptied by the open: that waits until the lock is held.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  dos::File* file = fd < 0 ? nullptr : dos::fdopen(fd, "wt", path);
  if (!file) {
    fault = {name, std::strerror(errno), nothingWritten};
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  // Every way out from here closes the stream, and with it the descriptor.
  auto refuse = [&](const char* which, std::string reason, const char* consequence) -> dos::File* {
    fault = {which, std::move(reason), consequence};
    dos::fclose(file);
    return nullptr;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refuse(name, std::strerror(errno), nothingWritten);
  // A device such as /dev/null or /dev/full keeps nothing: it is not locked,
  // since every run anywhere would share its one lock, nor kept, nor cut.
  if (!S_ISREG(st.st_mode)) return file;
  // flock: the lock belongs to this open file and goes with its last close,
  // however the process ends.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return refuse(name, "in use by another run", nothingWritten);
    return refuse(name, std::strerror(errno), nothingWritten);
  }
  // The size once the lock is held: another run may have written until now.
  if (::fstat(fd, &st) != 0) return refuse(name, std::strerror(errno), nothingWritten);
  if (st.st_size > 0) {
    if (!CopyToBackup(path, dos::PathOf(backupName)))
      return refuse(backupName, std::strerror(errno), applicationKept);
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
      return refuse(name, std::strerror(errno), applicationKept);
  }
  return file;
}

}  // namespace appgen
