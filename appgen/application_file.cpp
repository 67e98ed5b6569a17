#include "appgen/application_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "display/runtime.h"
#include "display/write_all.h"

namespace appgen {
namespace {

constexpr const char* nothingWritten = "nOthing was written.";
constexpr const char* applicationKept = "yOur last applicatiOn is left as it was.";
constexpr const char* notAnApplication = "it is nOt an applicatiOn: it is left as it was.";
constexpr const char* ownOutput = "the program's own output goes into it";

// A descriptor closed when it goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int d) : fd(d) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
std::string BaseOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Why an entry of the folder may not be written, empty when it may. A folder
// that others can write to is one where they can plant names: there only the
// applicant's own files, or the folder owner's, are used (the rule the
// kernel's protected_regular applies in sticky folders), and a file with a
// second name, which could be another file of the applicant's, is not emptied.
std::string Refusal(const struct stat& st, const struct stat& folder, bool emptied) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link, which is not followed";
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(st.st_mode)) return "a named pipe, not a file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a file";
  if (!S_ISREG(st.st_mode)) return "a socket, not a file";
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return "";
  if (st.st_uid != ::geteuid() && st.st_uid != folder.st_uid)
    return "another user's file, in a folder others can write to";
  if (emptied && st.st_nlink > 1) return "a file with other names, in a folder others can write to";
  return "";
}

// Whether the descriptor is one the program's own output goes to.
bool IsOwnOutput(const struct stat& st) {
  for (int out : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat o {};
    if (::fstat(out, &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino) return true;
  }
  return false;
}

// A folder others can write to and only owners may unlink in (/tmp): what
// the form creates there holds personal data, and is the applicant's alone.
bool SharedFolder(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// A name made or moved in the folder is on the disk once the folder is: a
// power cut right after would otherwise lose the name with the file.
int SyncFolder(int folder) {
  while (::fsync(folder) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The backups this run made (device and inode), and the application files
// whose form this run started and did not finish (ended on a fault screen):
// such a file is no application, and never takes the place of a backup this
// run made, which holds the applicant's application from before the run.
std::vector<std::pair<dev_t, ino_t>>& BackupsMade() {
  static std::vector<std::pair<dev_t, ino_t>> made;
  return made;
}
std::vector<std::string>& Unfinished() {
  static std::vector<std::string> names;
  return names;
}
bool IsUnfinished(const std::string& name) {
  for (const std::string& n : Unfinished())
    if (n == name) return true;
  return false;
}
bool MadeThisRun(const struct stat& st) {
  for (const auto& [dev, ino] : BackupsMade())
    if (dev == st.st_dev && ino == st.st_ino) return true;
  return false;
}

// A scratch file of a name no one can foresee, made new by this call (as
// mkstemp makes one), with `mode` as the user's umask leaves it.
int MakeScratch(int folder, const std::string& near, mode_t mode, std::string& name) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getentropy(random, sizeof random) != 0) return -1;
    name = near + "~";
    for (unsigned char r : random) name += letters[r % (sizeof letters - 1)];
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The application, on disk in a scratch file before it takes the backup's
// place, so an older backup survives a copy that fails. The backup is never
// more open than the application it keeps (`mode`), nor than the user's
// umask makes a new file, from the moment it exists. Empty when done, else
// why not.
std::string CopyToBackup(int folder, const struct stat& folderStat, const std::string& backup,
                         const std::string& application, mode_t mode, bool unfinished) {
  struct stat st {};
  if (::fstatat(folder, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    std::string refused = Refusal(st, folderStat, false);
    if (!refused.empty()) return refused;
    // Replaced, it would take the program's texts with it out of the folder.
    if (IsOwnOutput(st)) return ownOutput;
    if (unfinished && S_ISREG(st.st_mode) && MadeThisRun(st)) return "";
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  std::string scratch;
  const int fd = MakeScratch(folder, backup, mode & 0777, scratch);
  if (fd < 0) return std::strerror(errno);
  int failure = 0;
  if (!dos::WriteAll(fd, application.data(), application.size()) || ::fsync(fd) != 0) failure = errno;
  struct stat made {};
  if (failure == 0 && ::fstat(fd, &made) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::renameat(folder, scratch.c_str(), folder, backup.c_str()) != 0) failure = errno;
  if (failure == 0) {
    BackupsMade().emplace_back(made.st_dev, made.st_ino);
    failure = SyncFolder(folder);
    return failure == 0 ? "" : std::strerror(failure);
  }
  ::unlinkat(folder, scratch.c_str(), 0);
  return std::strerror(failure);
}

// At most `most` + 1 bytes from the start: enough to tell a file too long.
bool ReadStart(int fd, std::size_t most, std::string& bytes) {
  bytes.assign(most + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

std::string TooLong(unsigned long long size) {
  return std::to_string(size) + " bytes, more than any application holds";
}

}  // namespace

dos::File* StartApplicationFile(const char* name, const char* backupName, std::size_t mostBytes,
                                StartFault& fault) {
  const std::string path = dos::PathOf(name);
  const std::string base = BaseOf(path);
  const Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat folderStat {}, st {};
  if (folder.fd < 0 || ::fstat(folder.fd, &folderStat) != 0) {
    fault = {name, std::strerror(errno), nothingWritten};
    return nullptr;
  }
  // Looked at before it is opened, so that no device or pipe is ever opened;
  // looked at again once open, for a name changed in between.
  const bool existed = ::fstatat(folder.fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (existed) {
    const std::string refused = Refusal(st, folderStat, true);
    if (!refused.empty()) {
      fault = {name, refused, nothingWritten};
      return nullptr;
    }
  }
  // Not emptied by the open: that waits until the lock is held. O_NONBLOCK:
  // a pipe that took the name's place is refused, not waited on.
  const int fd = ::openat(folder.fd, base.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          SharedFolder(folderStat) ? 0600 : 0666);
  if (fd < 0) {
    fault = {name, errno == ELOOP ? "a symbolic link, which is not followed" : std::strerror(errno),
             nothingWritten};
    return nullptr;
  }
  dos::File* file = dos::fdopen(fd, "wt", path);
  if (!file) {
    fault = {name, std::strerror(errno), nothingWritten};
    ::close(fd);
    return nullptr;
  }
  // Every way out from here closes the stream, and with it the descriptor.
  auto refuse = [&](const char* which, std::string reason, const char* consequence) -> dos::File* {
    fault = {which, std::move(reason), consequence};
    dos::fclose(file);
    return nullptr;
  };
  if (::fstat(fd, &st) != 0) return refuse(name, std::strerror(errno), nothingWritten);
  const std::string refused = Refusal(st, folderStat, true);
  if (!refused.empty()) return refuse(name, refused, nothingWritten);
  if (IsOwnOutput(st)) return refuse(name, ownOutput, nothingWritten);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return refuse(name, std::strerror(errno), nothingWritten);
  // flock: the lock belongs to this open file and goes with its last close,
  // however the process ends.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return refuse(name, "in use by another run", nothingWritten);
    return refuse(name, std::strerror(errno), nothingWritten);
  }
  if (!existed) {
    if (const int failure = SyncFolder(folder.fd)) return refuse(name, std::strerror(failure), nothingWritten);
  }
  // The size once the lock is held: another run may have written until now.
  if (::fstat(fd, &st) != 0) return refuse(name, std::strerror(errno), nothingWritten);
  auto started = [&] {
    if (!IsUnfinished(path)) Unfinished().push_back(path);
    return file;
  };
  if (st.st_size == 0) return started();
  // A sparse file's size costs nothing to claim: it is the size that counts,
  // never what the disk holds.
  if (static_cast<unsigned long long>(st.st_size) > mostBytes)
    return refuse(name, TooLong(static_cast<unsigned long long>(st.st_size)), notAnApplication);
  std::string application;
  if (!ReadStart(fd, mostBytes, application)) return refuse(name, std::strerror(errno), applicationKept);
  if (application.size() > mostBytes) {  // grown since
    if (::fstat(fd, &st) != 0) st.st_size = static_cast<off_t>(application.size());
    return refuse(name, TooLong(static_cast<unsigned long long>(st.st_size)), notAnApplication);
  }
  // The backup stands beside the application, in the same folder.
  const std::string failed =
      CopyToBackup(folder.fd, folderStat, BaseOf(backupName), application, st.st_mode, IsUnfinished(path));
  if (!failed.empty()) return refuse(backupName, failed, applicationKept);
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
    return refuse(name, std::strerror(errno), applicationKept);
  return started();
}

void ApplicationFileFinished(const char* name) {
  const std::string path = dos::PathOf(name);
  std::erase(Unfinished(), path);
}

}  // namespace appgen
