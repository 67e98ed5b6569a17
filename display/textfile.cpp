#include "display/textfile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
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
  std::string path;    // as opened, in the working directory; empty when not known
  bool wrote = false;  // a byte has been written to it
};

namespace {
constexpr int kHandles = 20;  // FILES=20
File table[kHandles];

// A handler that writes out the open files (FlushOpenFilesNow) must find each
// buffer either still waiting or already emptied, never on disk and still
// counted: signals wait while a buffer goes out.
void Flush(File& f) {
  if (f.used == 0) return;
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  if (!WriteAll(f.fd, f.buffer, f.used) && !f.failed) {
    f.failed = true;
    f.error = errno;
  }
  f.used = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void Put(File& f, char c) {
  if (f.used == sizeof f.buffer) Flush(f);
  f.buffer[f.used] = c;
  f.wrote = true;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the byte is in place before it is counted
  f.used = f.used + 1;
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
      f = File{};
      f.fd = fd;
      f.text = std::strchr(mode, 'b') == nullptr;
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
  for (char c : text) {
    if (c == '\n' && file->text) Put(*file, '\r');
    Put(*file, c);
  }
  return file->failed ? -1 : static_cast<int>(text.size());
}

int ferror(File* file) { return file->failed ? 1 : 0; }

int fflush(File* file) {
  Flush(*file);
  return file->failed ? Failure(*file) : 0;
}

int fclose(File* file) {
  Flush(*file);
  const bool closed = ::close(file->fd) == 0;
  const int closeError = errno;
  file->fd = -1;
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
  for (File& f : table) {
    if (f.fd < 0) continue;
    const int fd = f.fd;
    WriteAll(fd, f.buffer, f.used);
    f.used = 0;
    f.fd = -1;
    ::close(fd);
  }
}

}  // namespace dos
