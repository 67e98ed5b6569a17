// The loader's whole run drawn in kitty's protocol on a pseudo-terminal,
// every image command read back here (base64 by hand, zlib to inflate) onto a
// canvas as a terminal would: frames come at most one a refresh, the canvas
// at the end holds the card's last state, and the whole advertisement costs
// less than 4 MB.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "display/runtime.h"
#include "headless/headless_host.h"
#include "loader/loader.h"
#include "tests/pty/pty_harness.h"
#include "tests/real_terminals/card_pictures.h"
#include "tests/real_terminals/processes.h"
#include "tests/support/base64.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace real_terminals;

constexpr int kCellWidth = 10, kCellHeight = 20;

struct Command {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// Every graphics command, chunks joined; what comes after the last deletion
// is text.
std::vector<Command> Commands(const std::string& out) {
  std::vector<Command> all;
  Command current;
  bool open = false;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 3)) {
    const std::size_t end = out.find("\x1b\\", at);
    if (end == std::string::npos) break;
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semi = body.find(';');
    std::map<std::string, std::string> keys;
    const std::string list = body.substr(0, semi);
    for (std::size_t k = 0; k < list.size();) {
      std::size_t comma = list.find(',', k);
      if (comma == std::string::npos) comma = list.size();
      const std::string kv = list.substr(k, comma - k);
      keys[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
      k = comma + 1;
    }
    if (!open) current = Command{keys, ""};
    if (semi != std::string::npos) current.payload += body.substr(semi + 1);
    open = keys.count("m") && keys["m"] == "1";
    if (!open) all.push_back(current);
  }
  return all;
}

TEST(KittyStream, LoaderRunFramesPacedAndTheLastStateKept) {
  // The card's last state, as the renderer draws it.
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  dos::RunProgram(pc, host, loader::LoaderMain);
  std::vector<Image> last;
  for (const CardPicture& p : PicturesOf(pc)) last.push_back(ScaleToCells(p, kCellWidth, kCellHeight));

  ::setenv("KAVREN_GRAPHICS", "kitty", 1);
  testsupport::TempDir dir;
  pty::Session::Options o;
  o.workingDirectory = dir.path;
  o.cellWidth = kCellWidth;
  o.cellHeight = kCellHeight;
  const long long start = NowMs();
  pty::Session s({LOADER_BINARY}, o);
  const int status = s.WaitExit(60000);
  const long long wallMs = NowMs() - start;
  ::unsetenv("KAVREN_GRAPHICS");
  ASSERT_TRUE(WIFEXITED(status));

  EXPECT_LT(s.Output().size(), 4u * 1000 * 1000) << "bytes for the whole advertisement";
  Image canvas;
  canvas.width = 80 * kCellWidth;
  canvas.height = 25 * kCellHeight;
  canvas.rgb.assign(static_cast<std::size_t>(canvas.width) * canvas.height * 3, 0);
  int frames = 0, wholes = 0;
  bool deleted = false;
  for (const Command& c : Commands(s.Output())) {
    const std::string a = c.keys.at("a");
    if (a == "q") continue;
    if (a == "d") {
      deleted = true;
      break;
    }
    ASSERT_TRUE(a == "T" || a == "f") << a;
    const int x = a == "f" ? std::stoi(c.keys.at("x")) : 0, y = a == "f" ? std::stoi(c.keys.at("y")) : 0;
    const int w = std::stoi(c.keys.at("s")), h = std::stoi(c.keys.at("v"));
    ASSERT_LE(x + w, canvas.width);
    ASSERT_LE(y + h, canvas.height);
    std::vector<std::uint8_t> z;
    ASSERT_TRUE(testsupport::Unbase64(c.payload, z)) << "not base64";
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * h * 3);
    uLongf n = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
    ASSERT_EQ(n, raw.size());
    for (int row = 0; row < h; ++row)
      std::copy_n(&raw[static_cast<std::size_t>(row) * w * 3], w * 3,
                  &canvas.rgb[(static_cast<std::size_t>(y + row) * canvas.width + x) * 3]);
    if (a == "T") ++wholes;
    ++frames;
  }
  EXPECT_TRUE(deleted) << "the image was not deleted on the way out";
  // At most one frame a refresh (70 Hz); a frame may take several commands,
  // so the commands bound the frames from above.
  EXPECT_GE(wholes, 1);
  EXPECT_LE(frames, static_cast<int>(wallMs * 70 / 1000) + 1);
  bool matches = false;
  for (const Image& want : last) matches = matches || Differing(canvas, want, 0, 0) == 0;
  EXPECT_TRUE(matches) << "the picture left before the way out is not the card's last state";
  std::printf("frames %d (%d whole), %zu bytes, %lld ms\n", frames, wholes, s.Output().size(), wallMs);
}

}  // namespace
