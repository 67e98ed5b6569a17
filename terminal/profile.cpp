#include "terminal/profile.h"

#include <algorithm>

namespace terminal {
namespace {

ParsedSetting SettingOf(const Description& env) {
  return ParseGraphicsSetting(env.graphics ? env.graphics->c_str() : nullptr);
}

}  // namespace

bool AsksForPictures(const Description& env, const Capabilities& said) {
  const GraphicsSetting setting = SettingOf(env).setting;
  return !said.door && setting != GraphicsSetting::kText && !(setting == GraphicsSetting::kAuto && env.multiplexer);
}

TerminalProfile DecideProfile(const Description& env, const Capabilities& said, const StartRound& round) {
  TerminalProfile p;
  const ParsedSetting parsed = SettingOf(env);
  p.settingWarning = parsed.warning;
  p.caps = said;
  Capabilities& caps = p.caps;
  const TerminalAnswers& answers = round.answers;
  // In a door the screen is the program's from its top: what the board
  // showed before is the board's.
  if (answers.cursorRow >= 0 && !caps.door) {
    // A terminal's cursor is on its screen: an answer beyond it (a broken or
    // forged one) stands for the last row or column.
    int column = answers.cursorColumn + 1, row = answers.cursorRow + 1;
    if (round.columns > 0) column = std::min(column, round.columns);
    if (round.rows > 0) row = std::min(row, round.rows);
    caps.startColumn = column - 1;
    caps.startRow = row - 1;
  }
  const GraphicsSetting setting = caps.door ? GraphicsSetting::kText : parsed.setting;
  const StartChoice choice = ChooseAtStart(setting, env.multiplexer, answers, caps.repeat, round.columns,
                                           round.rows, round.xPixels, round.yPixels);
  p.drawing = choice.drawing;
  p.traits = choice.traits;
  caps.repeat = choice.repeat;
  if (answers.cterm) {
    HoldWrap(caps);  // whatever TERM the board gave
    caps.pcAttributes = true;
  }
  if (answers.ctermPalette && caps.depth == ColourDepth::k16) {
    caps.depth = ColourDepth::kLinuxPalette;
    caps.ctermPalette = true;
  }
  if (answers.ctermFonts && !caps.ctermFonts) {
    caps.ctermFonts = true;
    caps.cursorReset += kCtermFontReset;
  }
  caps.cursorColour = choice.traits.cursorColour && caps.depth != ColourDepth::kMono;
  caps.underlineCursor = choice.traits.underlineCursor && caps.depth != ColourDepth::kMono;
  return p;
}

}  // namespace terminal
