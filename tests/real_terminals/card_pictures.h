#pragma once
// What the card shows, for comparing with what a terminal shows: the
// programs run on the headless host with scripted keys, the screen at chosen
// moments drawn by the renderer from the machine's own state, and those
// pictures scaled to a terminal's cells with sharp pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "tests/real_terminals/x_server.h"

namespace real_terminals {

using CardPicture = std::vector<std::uint8_t>;  // 720x400 RGB

// The state drawn with and without the cursor (both phases of its blink).
std::vector<CardPicture> PicturesOf(const machine::Machine& pc);

// The distinct pictures `entry` shows at every wait for the first `waits`
// waits (all when 0), and at every key wait the pictures after each stage of
// keys; `stages[i]` is queued at key wait i, the pictures of key wait i are
// in `atKeyWait[i]`.
struct CardRun {
  std::vector<CardPicture> atWaits;
  std::vector<std::vector<CardPicture>> atKeyWaits;
};
CardRun RunOnCard(void (*entry)(), const std::vector<std::vector<std::uint8_t>>& stages, std::size_t waits,
              const std::string& folder);

// Nearest-dot scaling: pixel x of a cell shows the dot under its centre.
Image ScaleToCells(const CardPicture& picture, int cellWidth, int cellHeight);

// The picture scaled whole to `width` x `height` (a monitor's picture, 4:3
// when those are), each dot the card's dot under its centre, on a canvas of
// `canvasWidth` x `canvasHeight` black beyond it.
Image ScaleWhole(const CardPicture& picture, int width, int height, int canvasWidth, int canvasHeight);

// Pixels of `shot` (from its top left) that differ from `want` by more than
// `tolerance` in a channel; stops counting past `limit`.
long Differing(const Image& shot, const Image& want, int tolerance, long limit);

}  // namespace real_terminals
