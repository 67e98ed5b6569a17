/*
 * Runs a DOS program on a headless machine and collects its 80x25 text screen as RGB pictures at
 * its delays and key waits. A picture is 720x400 pixels, three bytes each, so a cell is 9x16. Two
 * scalers enlarge or shrink one by picking nearest pixels, without blending, and the resulting
 * Image can then be counted against a screenshot within a tolerance.
 */
#include "tests/real_terminals/card_pictures.h"

#include <algorithm>
#include <cstdlib>

#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "render/text_mode.h"

namespace real_terminals {

std::vector<CardPicture> PicturesOf(const machine::Machine& pc) {
  std::vector<std::uint8_t> cells(4000), font(8192);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const int n = (row - 1) * 80 + (column - 1);
      cells[2 * n] = pc.CharAt(column, row);
      cells[2 * n + 1] = pc.AttrAt(column, row);
    }
  for (int code = 0; code < 256; ++code)
    for (int line = 0; line < 32; ++line) font[code * 32 + line] = pc.FontByte(code, line);
  render::TextState state;
  state.cells = cells.data();
  state.font = font.data();
  state.attributePalette = pc.attribute().Palette().data();
  state.dac = pc.dac().Registers().data();
  std::vector<CardPicture> out{render::RenderRgb(state)};
  // A visible cursor on the screen adds a second picture with it drawn, so either blink phase can
  // be matched. The machine counts the cursor from 0, the renderer's state from 1.
  if (pc.CursorVisible() && pc.CursorColumn() < 80 && pc.CursorRow() < 25) {
    state.cursorCol = pc.CursorColumn() + 1;
    state.cursorRow = pc.CursorRow() + 1;
    out.push_back(render::RenderRgb(state));
  }
  return out;
}

CardRun RunOnCard(void (*entry)(), const std::vector<std::vector<std::uint8_t>>& stages, std::size_t waits,
              const std::string& folder) {
  machine::Machine pc;
  headless::HeadlessHost host(pc);
  host.workingDirectory = folder;
  CardRun run;
  std::size_t seen = 0;
  host.onDelay = [&](unsigned) {
    // Zero waits means no limit; otherwise delays are counted, even those that add no new picture.
    if (waits != 0 && seen >= waits) return;
    ++seen;
    for (CardPicture& p : PicturesOf(pc))
      if (std::find(run.atWaits.begin(), run.atWaits.end(), p) == run.atWaits.end()) run.atWaits.push_back(std::move(p));
  };
  host.onKeyWanted = [&] {
    // The number of key waits so far picks the stage, so the pictures are taken before its keys
    // can change the screen.
    const std::size_t i = run.atKeyWaits.size();
    run.atKeyWaits.push_back(PicturesOf(pc));
    if (i < stages.size())
      for (std::uint8_t c : stages[i]) pc.keyboard().Push(c);
  };
  try {
    // Running out of keys ends the run normally, keeping the pictures collected.
    dos::RunProgram(pc, host, entry);
  } catch (const headless::NoMoreKeys&) {
  }
  return run;
}

Image ScaleToCells(const CardPicture& pic, int cw, int ch) {
  Image out;
  out.width = 80 * cw;
  out.height = 25 * ch;
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) {
    const int sy = (y / ch) * 16 + ((y % ch) * 2 + 1) * 16 / (2 * ch);
    for (int x = 0; x < out.width; ++x) {
      const int sx = (x / cw) * 9 + ((x % cw) * 2 + 1) * 9 / (2 * cw);
      for (int k = 0; k < 3; ++k)
        out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3 + k] = pic[(static_cast<std::size_t>(sy) * 720 + sx) * 3 + k];
    }
  }
  return out;
}

Image ScaleWhole(const CardPicture& pic, int width, int height, int canvasWidth, int canvasHeight) {
  Image out;
  out.width = canvasWidth;
  out.height = canvasHeight;
  // Canvas beyond the scaled picture stays black; a picture larger than the canvas is cropped.
  out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
  for (int y = 0; y < height && y < canvasHeight; ++y) {
    const int sy = static_cast<int>((y + 0.5) * 400.0 / height);
    for (int x = 0; x < width && x < canvasWidth; ++x) {
      const int sx = static_cast<int>((x + 0.5) * 720.0 / width);
      for (int k = 0; k < 3; ++k)
        out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3 + k] = pic[(static_cast<std::size_t>(sy) * 720 + sx) * 3 + k];
    }
  }
  return out;
}

long Differing(const Image& shot, const Image& want, int tolerance, long limit) {
  // A shot too small counts as over the limit; a larger one is compared from its top left corner.
  if (shot.width < want.width || shot.height < want.height) return limit + 1;
  long n = 0;
  for (int y = 0; y < want.height; ++y) {
    const std::uint8_t* a = &shot.rgb[static_cast<std::size_t>(y) * shot.width * 3];
    const std::uint8_t* b = &want.rgb[static_cast<std::size_t>(y) * want.width * 3];
    for (int i = 0; i < want.width * 3; i += 3) {
      if (std::abs(a[i] - b[i]) > tolerance || std::abs(a[i + 1] - b[i + 1]) > tolerance ||
          std::abs(a[i + 2] - b[i + 2]) > tolerance) {
        // Counts a pixel once however many channels differ, and stops at limit + 1.
        if (++n > limit) return n;
      }
    }
  }
  return n;
}

}  // namespace real_terminals
