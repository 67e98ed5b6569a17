// Arbitrary file contents fed to LoadPalette on a fresh machine each time. A
// file is accepted exactly when it has at least 771 bytes and begins 04h "TPL";
// then the working palette holds its bytes 5-770 and the DAC shows it. Anything
// else gives 256 or EIO and leaves the working palette and the DAC alone.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "machine/machine.h"
#include "tpal/tests/dac_log.h"
#include "tpal/tpal.h"

namespace {
// One folder for the whole run (in TMPDIR), removed when libFuzzer ends it
// with exit(). Its name is a plain array, which no destructor takes away
// before the handler runs.
char folder[4096];

std::string Folder() {
  static const bool made = [] {
    const std::string pattern = (std::filesystem::temp_directory_path() / "load_palette_fuzz_XXXXXX").string();
    if (pattern.size() >= sizeof folder) std::abort();
    pattern.copy(folder, pattern.size());
    if (!::mkdtemp(folder)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)made;
  return folder;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::uint8_t Before(int i) { return static_cast<std::uint8_t>(i * 5 + 1); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/in.pal";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  ::close(fd);

  machine::Machine pc;
  headless::HeadlessHost host(pc);
  host.workingDirectory = Folder();
  host.stdoutIsScreen = false;
  std::int16_t result = -1;
  bool unchanged = true;
  bool loaded = true;
  dos::RunProgram(pc, host, [&] {
    tpal::InitTPALDriver();
    for (int i = 0; i < 768; ++i) tpal::workPalette.bytes[i] = Before(i);
    pc.portLog().Start();
    result = tpal::LoadPalette("in.pal");
    for (int i = 0; i < 768; ++i) {
      if (tpal::workPalette.bytes[i] != Before(i)) unchanged = false;
      const std::uint8_t want = i < 766 ? (size > 5u + i ? data[5 + i] : 0) : Before(i);
      if (tpal::workPalette.bytes[i] != want) loaded = false;
    }
  });

  const bool signature = size >= 4 && std::memcmp(data, "\x04TPL", 4) == 0;
  const auto writes = DacWrites(pc.portLog().Accesses());
  if (size < 771) {
    Check(result == EIO);
  } else if (!signature) {
    Check(result == 256);
  } else {
    Check(result == 0);
    Check(loaded);
    Check(writes.size() == 1);
    for (int i = 0; i < 768; ++i) Check(writes[0][i] == (i < 766 ? data[5 + i] : Before(i)));
  }
  if (result != 0) {
    Check(unchanged);
    Check(writes.empty());
  }
  Check(host.stdoutBytes.empty());
  return 0;
}
