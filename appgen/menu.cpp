/*
 * Paints the main menu and turns keys into highlight moves or runs of the chosen item. Enter fades
 * out, runs the item and repaints the menu; arrows only redraw the four lines. Painting, moving
 * and running share the selected item, which painting sets back to 1.
 */
#include "appgen/menu.h"

#include "appgen/forms.h"
#include "appgen/info.h"
#include "appgen/sequences.h"
#include "appgen_assets.h"
#include "dos/console.h"
#include "dos/runtime.h"
#include "dos/screen.h"
#include "tpal/tpal.h"

namespace appgen {

int selectedItem = 1;

namespace {

constexpr int kItemColumn = 22;
constexpr int kFirstItemRow = 21;
constexpr int kHighlightColour = 15;
constexpr int kItemColour = 8;

constexpr int kEnterKey = 13;
constexpr int kExtendedKey = 0;
constexpr int kUpKey = 72;
constexpr int kDownKey = 80;

// Written whole, leading spaces included, so that a redraw changes only colours.
constexpr const char* itemTexts[4] = {
    "jump in as an  ansi guy",
    "  check in  as distrO",
    "    infO On  kavren",
    "    exit Out a here",
};

void DrawItems(int highlighted) {
  // Ascending order matters: item 4 is written last, so choosing it leaves white as the current
  // colour, which ExitSequence's clear relies on.
  for (int item = 1; item <= 4; ++item) {
    dos::textcolor(item == highlighted ? kHighlightColour : kItemColour);
    dos::gotoxy(kItemColumn, kFirstItemRow + item - 1);
    dos::cprintf("%s", itemTexts[item - 1]);
  }
}

// Steps 1 to 4 of showing the menu: also where every form and the info page
// come back to, so that returning never nests a call.
void PaintMenu() {
  dos::DrawScreen(menuScreen);
  tpal::FadeIn(5);
  selectedItem = 1;
  DrawItems(selectedItem);
}

void RunSelectedItem() {
  tpal::FadeOut(5);
  switch (selectedItem) {
    case 1: ArtistForm(); break;
    case 2: DistroForm(); break;
    case 3: ShowInfo(); break;
    // Item 4; ExitSequence does not return, so no repaint follows.
    default: ExitSequence();
  }
}

void ResetMenu() { selectedItem = 1; }
[[maybe_unused]] const bool registered = (dos::AtProgramStart(ResetMenu), true);

}  // namespace

void ShowMainMenu() {
  PaintMenu();
  MenuKeyLoop();
}

void MenuKeyLoop() {
  for (;;) {
    const int key = dos::getch();
    if (key == kEnterKey) {
      RunSelectedItem();
      PaintMenu();
    } else if (key == kExtendedKey) {
      // Read for every extended key, even an unused one, or its second code would be taken as the
      // next key.
      const int second = dos::getch();
      if (second == kUpKey) MoveHighlight(Direction::up);
      if (second == kDownKey) MoveHighlight(Direction::down);
    }
  }
}

void MoveHighlight(Direction direction) {
  int item = direction == Direction::up ? selectedItem - 1 : selectedItem + 1;
  // Wraps around: up from 1 gives 0, hence 4; down from 4 gives 5, hence 1.
  if (item < 1) item = 4;
  if (item > 4) item = 1;
  DrawItems(item);
  selectedItem = item;
}

}  // namespace appgen
