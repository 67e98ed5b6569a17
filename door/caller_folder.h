#pragma once
// Where a caller's applications go: every run of the door in a folder of its
// own, under one folder for each caller, under the data folder the sysop
// names:
//   DATA/user-N/YYYY-MM-DDTHH-MM-SSZ-nodeK/kvrn_an.APP
// N is the board's user number for the caller (never text the caller typed
// or chose), the time is the run's start in UTC and K the node (0 when not
// told). Two runs at once, on two nodes or one, never share a folder, so
// neither replaces or reads the other's files. The caller's and the run's
// folders are made by this process and opened without following a symbolic
// link; a caller's folder that is a link, not a folder, or another user's is
// refused.
#include <ctime>
#include <string>

namespace door {

class CallerFolder {
 public:
  CallerFolder() = default;
  ~CallerFolder();
  CallerFolder(const CallerFolder&) = delete;
  CallerFolder& operator=(const CallerFolder&) = delete;

  // Makes the run's folder and changes the current directory to it; false
  // with `error` set when it cannot.
  bool Enter(const std::string& dataDir, long user, int node, std::time_t now, std::string& error);
  // The run's folder, relative to the data folder.
  const std::string& Path() const { return path_; }
  // A run that wrote nothing leaves no folder behind.
  void RemoveIfEmpty();

 private:
  int userFd_ = -1;
  std::string runName_, path_;
};

}  // namespace door
