#include "dos/runtime.h"

#include <stdexcept>
#include <vector>

#include "dos/stdout.h"
#include "dos/textfile.h"
#include "machine/io.h"

namespace dos {
namespace {
Runtime* current = nullptr;

std::vector<void (*)()>& StartHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

// Binds the runtime for the length of one program run, and unbinds it however
// the run ends.
class Binding {
 public:
  explicit Binding(Runtime& rt) : previous_(current) {
    current = &rt;
    machine::Bind(&rt.pc);
  }
  ~Binding() {
    current = previous_;
    machine::Bind(previous_ ? &previous_->pc : nullptr);
  }

 private:
  Runtime* previous_;
};

// Standard output's last bytes go to the host, which may wait first and
// find the run ended from outside meanwhile (a hang-up): the files are
// closed all the same, and the reason the run was ending, the program's own
// end among them, is the one it reports.
void EndOfProgram() {
  try {
    FlushStdout();
  } catch (const ProgramExit&) {
  }
  CloseAllFiles();
}
}  // namespace

Runtime& Current() {
  if (!current) throw std::logic_error("no program is running");
  return *current;
}

void AtProgramStart(void (*reset)()) { StartHooks().push_back(reset); }

int RunProgram(machine::Machine& pc, Host& host, const std::function<void()>& entry) {
  Runtime rt{pc, host};
  // The console starts with the attribute under the cursor, less the blink bit.
  rt.attribute = pc.AttrAt(pc.CursorColumn() + 1, pc.CursorRow() + 1) & 0x7F;
  Binding binding(rt);
  ResetStdout();
  for (auto reset : StartHooks()) reset();
  try {
    entry();
  } catch (const ProgramExit& e) {
    EndOfProgram();  // exit() has done it already; a host ending the run has not
    return e.status;
  } catch (...) {
    // A run cut short still leaves what was typed on disk and what was printed.
    EndOfProgram();
    throw;
  }
  EndOfProgram();
  return 0;
}

std::string PathOf(const char* name) {
  if (name[0] == '/') return name;
  return Current().host.WorkingDirectory() + "/" + name;
}

void NotifyFileWritten(const std::string& path) {
  if (current) current->host.FileWritten(path);
}

void exit(int status) {
  EndOfProgram();
  throw ProgramExit{status};
}

}  // namespace dos
