#include "terminal/profile.h"

#include <algorithm>

namespace terminal {
namespace {

ParsedSetting SettingOf(const Description& env) {
  return ParseGraphicsSetting(env.graphics ? env.graphics->c_str() : nullptr);
}

}  // namespace

bool AsksForPictures(const Description& env) {
  const GraphicsSetting setting = SettingOf(env).setting;
  return setting != GraphicsSetting::kText && !(setting == GraphicsSetting::kAuto && env.multiplexer);
}

TerminalProfile DecideProfile(const Description& env, const Terminfo& info, const StartRound& round) {
  TerminalProfile p;
  const ParsedSetting parsed = SettingOf(env);
  p.settingWarning = parsed.warning;
  p.caps = Describe(env, info);
  const TerminalAnswers& answers = round.answers;
  if (answers.cursorRow >= 0) {
    // A terminal's cursor is on its screen: an answer beyond it (a broken or
    // forged one) stands for the last row or column.
    int column = answers.cursorColumn + 1, row = answers.cursorRow + 1;
    if (round.columns > 0) column = std::min(column, round.columns);
    if (round.rows > 0) row = std::min(row, round.rows);
    p.caps.startColumn = column - 1;
    p.caps.startRow = row - 1;
  }
  const StartChoice choice = ChooseAtStart(parsed.setting, env.multiplexer, answers, p.caps.repeat, round.columns,
                                           round.rows, round.xPixels, round.yPixels);
  p.drawing = choice.drawing;
  p.traits = choice.traits;
  p.caps.repeat = choice.repeat;
  p.caps.cursorColour = choice.traits.cursorColour && p.caps.depth != ColourDepth::kMono;
  return p;
}

}  // namespace terminal
