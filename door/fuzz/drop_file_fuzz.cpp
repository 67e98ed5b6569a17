// Any bytes as a drop file of each kind: a file is either read, with every
// number in its range, or refused naming a line the file has (or the one
// after its last); never both, never a crash.
#include <cstdint>
#include <string>

#include "door/drop_file.h"
#include "door/telnet.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (door::DropKind kind : {door::DropKind::kDoor32, door::DropKind::kDoorSys, door::DropKind::kChainTxt,
                              door::DropKind::kDorinfo}) {
    const door::DropResult r = door::ParseDropFile(kind, text, 0);
    if (r.file) {
      Check(r.error.reason.empty());
      Check(r.file->secondsLeft >= 0);
      Check(kind == door::DropKind::kDorinfo ? r.file->userNumber == 0 : r.file->userNumber >= 1);
      Check(r.file->connection != door::Connection::kSocket || r.file->socket >= 0);
    } else {
      Check(!r.error.reason.empty());
      Check(r.error.line >= 1 && static_cast<std::size_t>(r.error.line) <= size + 60);
    }
  }
  // The same bytes as telnet input: whole and one byte a read agree.
  door::TelnetDecoder whole, bytes;
  std::string a, b;
  whole.Feed(text.data(), text.size(), a);
  for (char c : text) bytes.Feed(&c, 1, b);
  Check(a == b && a.size() <= text.size());
  return 0;
}
