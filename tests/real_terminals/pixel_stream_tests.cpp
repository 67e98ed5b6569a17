// The loader's whole run drawn in kitty's protocol on a pseudo-terminal,
// every image command read back here (base64 by hand, zlib to inflate) onto a
// canvas as a terminal would, the parts put at their cells as images of their
// own over the picture: frames come at most one a refresh, the canvas
// at the end holds the card's last state, and the whole advertisement costs
// less than 4 MB.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "loader/loader.h"
#include "terminal/pixels/kitty_encoder.h"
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
  int column = 0, row = 0;  // the cursor's cell when it came (CUP just before it), from 0
};

// The cell a CUP (ESC [ row ; column H, ESC [ H) that ends at `end` moves
// the cursor to; false when none ends there.
bool CursorMoveBefore(const std::string& out, std::size_t end, int& column, int& row) {
  if (end < 3 || out[end - 1] != 'H') return false;
  const std::size_t at = out.rfind("\x1b[", end - 1);
  if (at == std::string::npos) return false;
  const std::string params = out.substr(at + 2, end - 1 - at - 2);
  if (params.find_first_not_of("0123456789;") != std::string::npos) return false;
  const std::size_t semi = params.find(';');
  row = params.empty() ? 0 : std::stoi(params.substr(0, semi)) - 1;
  column = semi == std::string::npos ? 0 : std::stoi(params.substr(semi + 1)) - 1;
  return true;
}

// Every graphics command, chunks joined; what comes after the last deletion
// is text.
std::vector<Command> Commands(const std::string& out) {
  std::vector<Command> all;
  Command current;
  bool open = false;
  int column = 0, row = 0;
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
    CursorMoveBefore(out, at, column, row);
    if (!open) current = Command{keys, "", column, row};
    if (semi != std::string::npos) current.payload += body.substr(semi + 1);
    open = keys.count("m") && keys["m"] == "1";
    if (!open) all.push_back(current);
  }
  return all;
}

// An image as kitty shows it: where it is put, over which others (z).
struct Layer {
  int x = 0, y = 0, z = 0;
  Image image;
};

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
  // The picture's own image and the parts put over it as images of their
  // own (a terminal whose frame edits are not known: the tests' libvterm).
  std::map<int, Layer> layers;
  int frames = 0, wholes = 0, mostLayers = 0;
  bool deleted = false;
  int pictureId = -1;
  for (const Command& c : Commands(s.Output())) {
    const std::string a = c.keys.at("a");
    if (a == "q") continue;
    const int id = std::stoi(c.keys.at("i"));
    if (a == "d") {
      if (id == pictureId) {  // the way out: what was shown until then is the last state
        deleted = true;
        break;
      }
      layers.erase(id);
      continue;
    }
    ASSERT_TRUE(a == "T" || a == "f") << a;
    if (pictureId < 0) pictureId = id;  // the first picture is the whole
    const int w = std::stoi(c.keys.at("s")), h = std::stoi(c.keys.at("v"));
    std::vector<std::uint8_t> z;
    ASSERT_TRUE(testsupport::Unbase64(c.payload, z)) << "not base64";
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * h * 3);
    uLongf n = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
    ASSERT_EQ(n, raw.size());
    if (a == "T") {
      Layer l{c.column * kCellWidth, c.row * kCellHeight, c.keys.count("z") ? std::stoi(c.keys.at("z")) : 0, {w, h, raw}};
      ASSERT_LE(l.x + w, 80 * kCellWidth);
      ASSERT_LE(l.y + h, 25 * kCellHeight);
      layers[id] = l;
      if (id == pictureId) ++wholes;
    } else {
      Image& picture = layers.at(id).image;
      const int x = std::stoi(c.keys.at("x")), y = std::stoi(c.keys.at("y"));
      ASSERT_LE(x + w, picture.width);
      ASSERT_LE(y + h, picture.height);
      for (int row = 0; row < h; ++row)
        std::copy_n(&raw[static_cast<std::size_t>(row) * w * 3], w * 3,
                    &picture.rgb[(static_cast<std::size_t>(y + row) * picture.width + x) * 3]);
    }
    mostLayers = std::max(mostLayers, static_cast<int>(layers.size()));
    ++frames;
  }
  Image canvas;
  canvas.width = 80 * kCellWidth;
  canvas.height = 25 * kCellHeight;
  canvas.rgb.assign(static_cast<std::size_t>(canvas.width) * canvas.height * 3, 0);
  std::vector<const Layer*> order;
  for (const auto& [id, l] : layers) order.push_back(&l);
  std::stable_sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) { return a->z < b->z; });
  for (const Layer* l : order)
    for (int row = 0; row < l->image.height; ++row)
      std::copy_n(&l->image.rgb[static_cast<std::size_t>(row) * l->image.width * 3], l->image.width * 3,
                  &canvas.rgb[(static_cast<std::size_t>(l->y + row) * canvas.width + l->x) * 3]);
  EXPECT_LE(mostLayers, terminal::kKittyPartIds + 1) << "images kept in the terminal at once";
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
