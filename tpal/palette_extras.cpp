// Brightness, single colours and palette files on the driver's working palette.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dos/runtime.h"
#include "dos/textfile.h"
#include "machine/io.h"
#include "tpal/dac.h"
#include "tpal/tpal.h"

namespace tpal {

namespace {
constexpr int kFileBytes = 771;
constexpr int kStoredBytes = 766;  // registers 0-254 whole and the red of 255
constexpr std::uint8_t kSignature[4] = {0x04, 'T', 'P', 'L'};
constexpr std::int16_t kNotAPaletteFile = 256;

// A transfer that came up short without the library reporting a failure (a
// file that ends early, a disk that filled up) must still read as a failure.
std::int16_t ShortTransferError(int error) { return static_cast<std::int16_t>(error != 0 ? error : EIO); }
}  // namespace

std::int16_t SetBrightness(std::int16_t level) {
  // Before the guard and in 16 bits (see tpal.cpp).
  std::int16_t amount = static_cast<std::int16_t>(63 - level);
  if (TPALReady()) return 1;
  if (amount < 1) amount = 1;
  if (amount > 63) amount = 63;
  WriteDarkened(amount);
  return 0;
}

std::int16_t SetColor(std::int16_t index, std::int16_t red, std::int16_t green, std::int16_t blue) {
  if (TPALReady()) return 1;
  const std::int16_t rgb[3] = {red, green, blue};
  machine::outportb(kDacReadIndex, 0);
  machine::outportb(kDacWriteIndex, 0);
  // One pass: the register is replaced as the pass reaches it, and every byte,
  // new or old, goes to the DAC, so the whole working palette is shown again.
  for (int i = 0; i < 768; ++i) {
    if (i / 3 == index) workPalette.bytes[i] = static_cast<std::uint8_t>(rgb[i % 3] & 0xFF);
    machine::outportb(kDacData, workPalette.bytes[i]);
  }
  return 0;
}

std::int16_t SavePalette(const char* name) {
  if (TPALReady()) return 1;
  std::uint8_t image[kFileBytes];
  std::memcpy(image, kSignature, sizeof kSignature);
  image[4] = 0x00;
  std::memcpy(image + 5, workPalette.bytes, kStoredBytes);

  // The unbuffered open below neither creates nor truncates: a stream opened
  // "w+b" and closed at once does both.
  if (dos::File* stream = dos::fopen(name, "w+b")) dos::fclose(stream);

  const int fd = ::open(dos::PathOf(name).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return static_cast<std::int16_t>(errno);
  errno = 0;
  const ssize_t written = ::write(fd, image, kFileBytes);
  const int writeError = errno;
  ::close(fd);
  if (written == kFileBytes) return 0;
  return ShortTransferError(writeError);
}

std::int16_t LoadPalette(const char* name) {
  if (TPALReady()) return 1;
  const int fd = ::open(dos::PathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return static_cast<std::int16_t>(errno);
  std::uint8_t buffer[kFileBytes];
  errno = 0;
  const ssize_t got = ::read(fd, buffer, kFileBytes);
  const int readError = errno;
  ::close(fd);
  if (got != kFileBytes) return ShortTransferError(readError);
  if (std::memcmp(buffer, kSignature, sizeof kSignature) != 0) return kNotAPaletteFile;
  // Byte 4 is not examined. No file holds the green and blue of register 255:
  // the working palette keeps the ones it had.
  std::memcpy(workPalette.bytes, buffer + 5, kStoredBytes);
  WriteDac(workPalette.bytes);
  return 0;
}

}  // namespace tpal
