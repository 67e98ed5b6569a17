#include "door/caller_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace door {
namespace {

// The group reads the applications; no one else.
constexpr mode_t kFolderMode = 0750;

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// A folder below `parent` that this user owns, made when it is not there;
// -1 with `error` set otherwise.
int OwnFolder(int parent, const std::string& name, const std::string& shown, std::string& error) {
  if (::mkdirat(parent, name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
    error = Why("cannot make " + shown);
    return -1;
  }
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ELOOP || errno == ENOTDIR ? shown + " is not a folder (a link or a file), and is left alone"
                                               : Why("cannot open " + shown);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    error = shown + " belongs to another user, and is left alone";
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CallerFolder::~CallerFolder() {
  if (userFd_ >= 0) ::close(userFd_);
}

bool CallerFolder::Enter(const std::string& dataDir, long user, int node, std::time_t now, std::string& error) {
  // The data folder is the sysop's own setting, taken as named.
  const int data = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (data < 0) {
    error = Why("the data folder " + dataDir);
    return false;
  }
  const std::string userName = "user-" + std::to_string(user);
  userFd_ = OwnFolder(data, userName, dataDir + "/" + userName, error);
  ::close(data);
  if (userFd_ < 0) return false;

  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", &utc);
  const std::string base = std::string(stamp) + "-node" + std::to_string(node);
  // A second run in the same second (another node, or the same caller again)
  // takes the next free name: mkdir makes a folder only where none was.
  for (int n = 1; n <= 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (::mkdirat(userFd_, name.c_str(), kFolderMode) == 0) {
      runName_ = name;
      break;
    }
    if (errno != EEXIST) {
      error = Why("cannot make " + dataDir + "/" + userName + "/" + name);
      return false;
    }
  }
  if (runName_.empty()) {
    error = "no free folder name under " + dataDir + "/" + userName;
    return false;
  }
  const int run = ::openat(userFd_, runName_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (run < 0 || ::fchdir(run) != 0) {
    error = Why("cannot enter " + dataDir + "/" + userName + "/" + runName_);
    if (run >= 0) ::close(run);
    return false;
  }
  ::close(run);
  path_ = userName + "/" + runName_;
  return true;
}

void CallerFolder::RemoveIfEmpty() {
  // rmdir takes a folder only when it is empty.
  if (userFd_ >= 0 && !runName_.empty()) ::unlinkat(userFd_, runName_.c_str(), AT_REMOVEDIR);
}

}  // namespace door
