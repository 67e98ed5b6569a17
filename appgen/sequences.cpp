#include "appgen/appgen.h"
#include "appgen/forms.h"
#include "appgen/menu.h"
#include "appgen/sequences.h"
#include "appgen_assets.h"
#include "display/console.h"
#include "display/runtime.h"
#include "display/screen.h"
#include "display/stdout.h"
#include "tpal/tpal.h"

namespace appgen {
namespace {

struct LoadingStep {
  unsigned pauseMs;
  const char* dots;
};

// The loading line's progress: uneven pauses, so it looks like work being done.
constexpr LoadingStep loadingSteps[] = {
    {90, ".."}, {290, "."}, {190, "...."}, {340, ".."}, {900, "....."}, {40, "....."},
};

}  // namespace

void StartupSequence() {
  tpal::InitTPALDriver();
  tpal::LoadFont(appgenFont);
  // Standard output, not the console: the text follows whatever the screen
  // showed before the program started, or goes to the file it was sent to.
  dos::printf("\n\tKAVREN APPLiCATiON GENERATOR v1.1");
  dos::printf("\n\n\t\tLOADiNG KEEP YOUR PAiNTS ON!.");
  for (const LoadingStep& step : loadingSteps) {
    dos::delay(step.pauseMs);
    dos::printf("%s", step.dots);
  }
  tpal::FadeOut(5);
  tpal::RestoreFont();
  // The painter's clear fills in the current attribute; its background must be black.
  dos::textbackground(0);
  dos::DrawScreen(titleScreen);
  tpal::FadeIn(5);
  dos::gotoxy(13, 24);
  dos::textcolor(15);
  dos::delay(2000);
  tpal::FadeOut(5);
  ShowMainMenu();
}

void ExitSequence() {
  // The menu's last write was item 4 in white on black, so the clear leaves
  // every cell white on black, and standard output takes the cell's colours.
  dos::clrscr();
  dos::printf("What do you call a dog with no back legs and steel balls?");
  dos::printf("\n SPARKY!");
  dos::printf("\n\n\n                                   KAVREN APPLiCATiON GENERATOR v1.2");
  dos::printf("\n\t\t\t\t  (c) 1996 by Tallow / KAVREN");
  dos::printf("\n\t\t\t\t      cOded by Tallow\n\n\n\n\n");
  tpal::FadeIn(5);
  tpal::DoneTPALDriver();
  dos::exit(AnyFormFailed() ? 1 : 0);
}

}  // namespace appgen
