/*
 * Writes a timeline of screen states as an animated GIF through giflib. WriteGif has the holds
 * turned into frames, renders each chosen state, joins neighbours that look the same and passes
 * the rest to GifFile, which stores only the rectangle that changed. That works only while the
 * previous picture handed over is exactly what the file shows so far. GifFile needs its calls in
 * order: Open checked, Begin once, the frames, then Close, whose result is part of the answer.
 */
#include "tools/pictures/gif_animation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "render/text_mode.h"

namespace pictures {

namespace {
constexpr unsigned kShortestFrameCs = 2;

// Halves round up: 14 ms gives 1, 15 ms gives 2.
std::uint64_t RoundToCs(std::uint64_t ms) { return (ms + 5) / 10; }

using Rgb = std::array<std::uint8_t, 3>;

// Owns the giflib handle. gif_ is null when opening failed and again after Close.
class GifFile {
 public:
  explicit GifFile(const std::string& path) {
    // Opened here rather than by giflib, which would make the file private to its owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    int error = 0;
    gif_ = EGifOpenFileHandle(fd, &error);
    // Without a handle nothing else would close the descriptor; with one, EGifCloseFile does.
    if (!gif_) ::close(fd);
  }
  // Covers the early returns in WriteGif. The result is lost here, so success is reported only
  // through an explicit Close.
  ~GifFile() {
    if (gif_) Close();
  }
  bool Open() const { return gif_ != nullptr; }

  bool Begin(bool loop) {
    // Selects GIF89a, which the extensions need; it must come before the screen descriptor, as the
    // version is written with it.
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, render::kTextWidth, render::kTextHeight, 8, 0, nullptr) != GIF_OK) return false;
    if (!loop) return true;
    // The application extension that browsers read as a loop count; 0 is for ever.
    const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block number 1, then the loop count as 16 bits, low byte first.
    const GifByteType count[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof app, app) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof count, count) == GIF_OK &&
           EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  // The part of the picture that differs from the previous frame, drawn over
  // it, with a colour table of its own: a text screen has at most 16 colours.
  bool PutFrame(const std::vector<std::uint8_t>& rgb, const std::vector<std::uint8_t>* previous, unsigned delayCs) {
    // All four edges are inclusive. With no previous frame the rectangle stays the whole screen.
    int left = 0, top = 0, right = render::kTextWidth - 1, bottom = render::kTextHeight - 1;
    if (previous) Changed(rgb, *previous, left, top, right, bottom);
    const int w = right - left + 1, h = bottom - top + 1;

    std::vector<Rgb> colours;
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    std::vector<GifPixelType> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(top + y) * render::kTextWidth + left + x) * 3];
        const Rgb c = {p[0], p[1], p[2]};
        auto it = std::find(colours.begin(), colours.end(), c);
        if (it == colours.end()) {
          // An index must fit in one byte, so a 257th colour fails the frame.
          if (colours.size() == 256) return false;
          colours.push_back(c);
          it = colours.end() - 1;
        }
        pixels[static_cast<std::size_t>(y) * w + x] = static_cast<GifPixelType>(it - colours.begin());
      }
    // giflib takes only table sizes that are powers of two: 5 colours give 8 entries, the last
    // three black and unused.
    int tableSize = 2;
    while (tableSize < static_cast<int>(colours.size())) tableSize *= 2;
    std::vector<GifColorType> table(static_cast<std::size_t>(tableSize), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i) table[i] = {colours[i][0], colours[i][1], colours[i][2]};
    ColorMapObject* map = GifMakeMapObject(tableSize, table.data());
    if (!map) return false;

    GraphicsControlBlock gcb{};
    // The frame stays on the screen, which is what lets the next one draw only its changed part.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = static_cast<int>(delayCs);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const std::size_t extSize = EGifGCBToExtension(&gcb, ext);
    // The graphics control block applies to the image after it, so it goes first.
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extSize), ext) == GIF_OK &&
              EGifPutImageDesc(gif_, left, top, w, h, false, map) == GIF_OK;
    // Stops at the first failed line but still reaches the freeing of the map.
    for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif_, &pixels[static_cast<std::size_t>(y) * w], w) == GIF_OK;
    GifFreeMapObject(map);
    return ok;
  }

  bool Close() {
    int error = 0;
    const bool ok = EGifCloseFile(gif_, &error) == GIF_OK;
    // Keeps the destructor from closing the handle a second time.
    gif_ = nullptr;
    return ok;
  }

 private:
  static void Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int& left, int& top,
                      int& right, int& bottom) {
    // The edges start crossed over, so the first differing pixel sets all four.
    left = render::kTextWidth;
    top = render::kTextHeight;
    right = -1;
    bottom = -1;
    for (int y = 0; y < render::kTextHeight; ++y)
      for (int x = 0; x < render::kTextWidth; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * render::kTextWidth + x) * 3;
        if (std::memcmp(&a[i], &b[i], 3) == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    if (right < 0) left = top = right = bottom = 0;  // nothing changed: one pixel, drawn again
  }

  GifFileType* gif_ = nullptr;
};
}  // namespace

// Holds of 12, 12 and 100 ms end at 1, 2 and 12 cs. The first is too short and joins the second,
// giving state 1 for 2 cs, then state 2 for 10 cs. An empty list gives no frames.
std::vector<GifFrame> PlanGifFrames(const std::vector<std::uint64_t>& holdsMs) {
  std::vector<GifFrame> frames;
  std::uint64_t elapsedMs = 0;
  std::uint64_t frameStartCs = 0;
  std::size_t groupFirst = 0;
  for (std::size_t i = 0; i < holdsMs.size(); ++i) {
    // The running total is rounded, not each hold, so errors cannot pile up.
    elapsedMs += holdsMs[i];
    const std::uint64_t endCs = RoundToCs(elapsedMs);
    const bool last = i + 1 == holdsMs.size();
    if (endCs - frameStartCs < kShortestFrameCs) {
      if (!last) continue;
      // What is left at the end is too short for a frame: the frame before takes it.
      if (!frames.empty()) {
        frames.back().delayCs += static_cast<unsigned>(endCs - frameStartCs);
        break;
      }
    }
    // The frame shows the state held longest within it; of equals, the later.
    std::size_t shown = groupFirst;
    for (std::size_t j = groupFirst; j <= i; ++j)
      if (holdsMs[j] >= holdsMs[shown]) shown = j;
    frames.push_back({shown, static_cast<unsigned>(endCs - frameStartCs)});
    frameStartCs = endCs;
    groupFirst = i + 1;
  }
  return frames;
}

bool WriteGif(const std::string& path, const Timeline& timeline, const monitor::Snapshot& end, const GifOptions& options) {
  std::vector<std::uint64_t> holds;
  for (const auto& s : timeline.states) holds.push_back(s.ms);
  const std::vector<GifFrame> frames = PlanGifFrames(holds);

  GifFile gif(path);
  if (!gif.Open() || !gif.Begin(options.loopHoldMs != 0)) return false;
  // A frame goes out once the next one is known to look different: states
  // that differ only where nothing shows (a DAC register no colour uses, say)
  // become one frame.
  std::vector<std::uint8_t> previous, pending;
  unsigned pendingCs = 0;
  // Writes the waiting frame, if there is one, and makes it the previous picture. The first call
  // has no previous picture and so draws the whole screen.
  auto flush = [&]() {
    if (pending.empty()) return true;
    if (!gif.PutFrame(pending, previous.empty() ? nullptr : &previous, pendingCs)) return false;
    previous = std::move(pending);
    pending.clear();
    return true;
  };
  for (const GifFrame& f : frames) {
    std::vector<std::uint8_t> rgb = monitor::Render(timeline.states[f.state].shot);
    // Compares rendered pixels, not states; an equal picture only lengthens the waiting frame.
    if (!pending.empty() && rgb == pending) {
      pendingCs += f.delayCs;
      continue;
    }
    if (!flush()) return false;
    pending = std::move(rgb);
    pendingCs = f.delayCs;
  }
  if (!flush()) return false;
  const unsigned endCs = static_cast<unsigned>(RoundToCs(options.loopHoldMs));
  // Written even when it equals the last frame: Changed then leaves one pixel, and that small
  // frame carries the loop hold.
  if (!gif.PutFrame(monitor::Render(end), previous.empty() ? nullptr : &previous, endCs)) return false;
  return gif.Close();
}

}  // namespace pictures
