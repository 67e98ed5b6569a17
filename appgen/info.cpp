#include "appgen/info.h"

#include "appgen_assets.h"
#include "dos/console.h"
#include "dos/screen.h"
#include "tpal/tpal.h"

namespace appgen {

const char* const anyKeyPrompt = "         [press any key tO cOntiue]";

void ShowInfo() {
  dos::DrawScreen(infoScreen);
  tpal::FadeIn(5);
  // No colour of its own: the painting ends in white on black.
  dos::gotoxy(13, 24);
  dos::cprintf("%s", anyKeyPrompt);
  dos::getch();
  tpal::FadeOut(5);
}

}  // namespace appgen
