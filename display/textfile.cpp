#include "display/textfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/format.h"
#include "display/runtime.h"
#include "display/write_all.h"

namespace dos {

struct File {
  int fd = -1;
  bool text = true;
  bool failed = false;
  int error = 0;  // errno of the first write that failed
  std::size_t used = 0;
  char buffer[512];
  // Where each record in the buffer ends, in order.
  std::uint16_t ends[512];
  std::size_t records = 0;
  // The file's offset after its last whole record on disk, where a write the
  // disk took only part of is cut back to; -1 for what cannot be cut (a
  // device, a pipe).
  off_t kept = -1;
  // Set while the program changes the buffer: a handler that runs in another
  // thread, or for a fault inside the change, leaves the file as it is.
  volatile std::sig_atomic_t busy = 0;
  std::string path;    // as opened, in the working directory; empty when not known
  bool wrote = false;  // a byte has been written to it
};

namespace {
constexpr int kHandles = 20;  // FILES=20
File table[kHandles];

// Signals wait while a file's buffer or offset changes, so a handler that
// writes out the open files (FlushOpenFilesNow) finds each buffer holding
// whole records, either still waiting or already written and emptied.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// The disk took `whole` bytes of whole records and refused the rest: the file
// ends after them again, and the reason is kept for fflush and fclose.
void CutBack(File& f, std::size_t whole, int error) {
  if (!f.failed) {
    f.failed = true;
    f.error = error;
  }
  if (f.kept < 0) return;
  f.kept += static_cast<off_t>(whole);
  ::ftruncate(f.fd, f.kept);
  ::lseek(f.fd, f.kept, SEEK_SET);
}

// Whole records only: `wholeBefore(n)` tells how many of the first n bytes
// are whole records.
template <typename WholeBefore>
void Out(File& f, const char* data, std::size_t size, WholeBefore wholeBefore) {
  const std::size_t written = WritePrefix(f.fd, data, size);
  if (written < size) {
    CutBack(f, wholeBefore(written), errno);
  } else if (f.kept >= 0) {
    f.kept += static_cast<off_t>(size);
  }
}

void Flush(File& f) {
  if (f.used == 0) return;
  Out(f, f.buffer, f.used, [&f](std::size_t written) {
    std::size_t whole = 0;
    for (std::size_t i = 0; i < f.records && f.ends[i] <= written; ++i) whole = f.ends[i];
    return whole;
  });
  f.used = 0;
  f.records = 0;
}

// A record is stored as it will be on disk before any of it is handed on.
std::string Stored(const File& f, const std::string& text) {
  std::string stored;
  stored.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n' && f.text) stored += '\r';
    stored += c;
  }
  return stored;
}

void Hand(File& f, const std::string& record) {
  if (f.failed || record.empty()) return;
  if (f.used + record.size() > sizeof f.buffer) Flush(f);
  if (f.failed) return;
  f.wrote = true;
  if (record.size() > sizeof f.buffer) {
    Out(f, record.data(), record.size(), [](std::size_t) { return std::size_t{0}; });
    return;
  }
  std::memcpy(f.buffer + f.used, record.data(), record.size());
  f.used += record.size();
  f.ends[f.records++] = static_cast<std::uint16_t>(f.used);
}

bool HandleFree() {
  for (const File& f : table)
    if (f.fd < 0) return true;
  return false;
}

// A failed write is told by every later fflush and fclose, with its reason.
int Failure(const File& f) {
  errno = f.error;
  return EOF;
}
}  // namespace

File* fopen(const char* name, const char* mode) {
  if (mode[0] != 'w') {
    errno = EINVAL;
    return nullptr;
  }
  if (!HandleFree()) {
    errno = EMFILE;
    return nullptr;
  }
  const std::string path = PathOf(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  File* file = fdopen(fd, mode, path);
  if (!file) ::close(fd);
  return file;
}

File* fdopen(int fd, const char* mode, const std::string& path) {
  File* file = fdopen(fd, mode);
  if (file) file->path = path;
  return file;
}

File* fdopen(int fd, const char* mode) {
  if (mode[0] != 'w') {
    errno = EINVAL;
    return nullptr;
  }
  for (File& f : table)
    if (f.fd < 0) {
      f.text = std::strchr(mode, 'b') == nullptr;
      f.failed = false;
      f.error = 0;
      f.used = 0;
      f.records = 0;
      f.busy = 0;
      f.path.clear();
      f.wrote = false;
      struct stat st {};
      f.kept = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : -1;
      f.fd = fd;
      return &f;
    }
  errno = EMFILE;
  return nullptr;
}

int fprintf(File* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  const std::string record = Stored(*file, text);
  {
    SignalsHeld held;
    file->busy = 1;
    Hand(*file, record);
    file->busy = 0;
  }
  return file->failed ? -1 : static_cast<int>(text.size());
}

int ferror(File* file) { return file->failed ? 1 : 0; }

int fflush(File* file) {
  {
    SignalsHeld held;
    file->busy = 1;
    Flush(*file);
    file->busy = 0;
  }
  return file->failed ? Failure(*file) : 0;
}

int commit(File* file) {
  if (fflush(file) != 0) return EOF;
  int result = 0;
  while ((result = ::fdatasync(file->fd)) != 0 && errno == EINTR) {
  }
  // Only a file the system can sync is synced: a terminal or a pipe holds
  // nothing to lose.
  if (result != 0 && errno != EINVAL && errno != EROFS) {
    SignalsHeld held;
    file->failed = true;
    file->error = errno;
    return Failure(*file);
  }
  return 0;
}

bool named(File* file) {
  struct stat open {}, byName {};
  if (::fstat(file->fd, &open) != 0) return true;  // nothing known: as it was
  if (!S_ISREG(open.st_mode)) return true;
  if (open.st_nlink == 0) return false;
  if (file->path.empty()) return true;
  if (::lstat(file->path.c_str(), &byName) != 0) return errno != ENOENT && errno != ENOTDIR;
  return byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
}

int fclose(File* file) {
  bool closed = false;
  int closeError = 0;
  {
    SignalsHeld held;
    file->busy = 1;
    Flush(*file);
    closed = ::close(file->fd) == 0;
    closeError = errno;
    file->fd = -1;
    file->busy = 0;
  }
  if (file->failed) return Failure(*file);
  if (!closed) {
    errno = closeError;
    return EOF;
  }
  // A file the program wrote nothing to (one it refused to use) is no file
  // of its to hand on.
  if (file->wrote && !file->path.empty()) NotifyFileWritten(file->path);
  return 0;
}

void CloseAllFiles() {
  for (File& f : table)
    if (f.fd >= 0) fclose(&f);
}

void FlushOpenFilesNow() {
  const int saved = errno;
  // A second signal's handler must not write the same buffer again.
  SignalsHeld held;
  for (File& f : table) {
    if (f.fd < 0 || f.busy) continue;
    Flush(f);
    const int fd = f.fd;
    f.fd = -1;
    ::close(fd);
  }
  errno = saved;
}

}  // namespace dos
