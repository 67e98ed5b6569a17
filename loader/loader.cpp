#include "loader/loader.h"

#include "dos/console.h"
#include "dos/screen.h"
#include "dos/stdout.h"
#include "loader/effects.h"
#include "loader/tables.h"
#include "loader_assets.h"
#include "tpal/tpal.h"

namespace loader {
namespace {
constexpr std::int16_t kFadeStepMs = 4;

// 28 line feeds carry the cursor from row 18 off the bottom, scrolling the
// title up 21 rows, so the 31-character signature lands at column 1 of row 25.
constexpr char kSignature[] =
    "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
    "TBL loader 06/96 by Tallow/KVRN";
}  // namespace

void LoaderMain() {
  tpal::InitTPALDriver();
  tpal::FadeOut(kFadeStepMs);

  // Black on black, so the painter's clear leaves nothing to see while the
  // palette is dark.
  dos::textbackground(kBlack);
  dos::textcolor(kBlack);
  dos::DrawScreen(loaderTitleScreen);
  RevealStep();
  dos::gotoxy(26, 23);  // a blank row of the title: the cursor waits there
  tpal::FadeIn(kFadeStepMs);
  tpal::LoadFont(loaderFont);

  // The board's name typed in.
  dos::textcolor(kDarkGrey);
  dos::gotoxy(22, 18);
  dos::cprintf("%s", revealFrames[0]);
  PlayFrames(std::span(revealFrames).subspan(1), RevealStep);
  dos::delay(199);
  FlashLine(22, nameFlash);

  // The slogan flown in from both edges.
  dos::textcolor(kDarkGrey);
  PlayFrames(flyInFrames, FlyInStep);
  FlyInStep();
  FlashLine(21, warezFlash);

  // The staff, one marquee each, every one from the start of its buffer.
  dos::textcolor(kDarkGrey);
  ScrollMarquee(sysopText);
  windowStart = 0;
  windowEnd = 32;
  ScrollMarquee(remoteText);
  windowStart = 0;
  windowEnd = 32;
  ScrollMarquee(msgCoText);

  // The storage line, eaten from both ends to uncover the last slogan.
  dos::delay(39);
  FlashLine(22, onlineFlash);
  PlayFrames(morphFrames, MorphStep);
  MorphStep();
  FlashLine(22, finalFlash);

  tpal::RestoreFont();
  tpal::DoneTPALDriver();
  dos::printf("%s", kSignature);
}

}  // namespace loader
