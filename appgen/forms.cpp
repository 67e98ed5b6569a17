#include "appgen/forms.h"

#include <cerrno>
#include <cstring>

#include "appgen/field.h"
#include "appgen/form_table.h"
#include "appgen/info.h"
#include "appgen_assets.h"
#include "display/console.h"
#include "display/screen.h"
#include "display/stdout.h"
#include "display/textfile.h"
#include "tpal/tpal.h"

namespace appgen {
namespace {

struct Application {
  const char* fileName;
  const char* shownName;  // written over the form's "....... dot ..."
  const char* header;     // CP437 middle dot, bullet and rule around the title
  const dos::ScreenImage& formScreen;
  const dos::ScreenImage& thanksScreen;
  bool artist;  // the artist's file is closed as soon as its name is shown
};

constexpr int nameColumn = 45;
constexpr int extensionColumn = 57;
constexpr int nameRow = 18;
// Covers the seven dots, "dot" and the three dots from the name's column on.
constexpr const char* incompleteNotice = "phile incOmplete!";

void TellIncomplete() {
  dos::textcolor(15);
  dos::gotoxy(nameColumn, nameRow);
  dos::cprintf("%s", incompleteNotice);
}

// A screen of its own, in the VGA's font, for a file the applicant cannot
// hand in: painted while the palette is black, like every screen.
void ShowFileFault(const char* fileName, const char* what, int error, const char* consequence) {
  dos::textbackground(0);
  dos::textcolor(7);
  dos::clrscr();
  dos::textcolor(15);
  dos::gotoxy(13, 10);
  dos::cprintf("the phile %s %s:", fileName, what);
  dos::textcolor(7);
  dos::gotoxy(13, 12);
  dos::cprintf("%.60s", std::strerror(error));
  dos::gotoxy(13, 14);
  dos::cprintf("%s", consequence);
  dos::textcolor(15);
  dos::gotoxy(13, 24);
  dos::cprintf("%s", anyKeyPrompt);
  tpal::FadeIn(5);
  dos::getch();
  tpal::FadeOut(5);
}

void WaitAtPrompt() {
  dos::textcolor(15);
  dos::gotoxy(13, 24);
  dos::cprintf("%s", anyKeyPrompt);
  dos::getch();
}

void RunForm(const Application& app) {
  dos::File* file = dos::fopen(app.fileName, "wt");
  if (!file) {
    ShowFileFault(app.fileName, "cOuld nOt be created", errno, "nOthing was written.");
    return;
  }
  dos::DrawScreen(app.formScreen);
  tpal::LoadFont(appgenFont);
  tpal::FadeIn(5);
  dos::fprintf(file, "%s", app.header);
  for (const FormField& field : formFields) {
    ReadField(field.width, field.column, field.row);
    // The answer is data: it may hold '%' and must never act as a format.
    dos::fprintf(file, app.artist ? field.artistText : field.distroText, fieldAnswer);
  }
  // Every answer goes to disk before the form shows the file's name, so that a
  // full disk is told on the form even while the distro file stays open.
  const bool toldOnForm = dos::fflush(file) != 0;
  if (toldOnForm) {
    TellIncomplete();
  } else {
    dos::gotoxy(nameColumn, nameRow);
    dos::printf("%s", app.shownName);
    dos::gotoxy(extensionColumn, nameRow);
    dos::printf("app");
  }
  if (app.artist && dos::fclose(file) != 0 && !toldOnForm) TellIncomplete();
  WaitAtPrompt();
  tpal::FadeOut(5);
  tpal::RestoreFont();
  dos::DrawScreen(app.thanksScreen);
  tpal::FadeIn(5);
  WaitAtPrompt();
  tpal::FadeOut(5);
  if (!app.artist && dos::fclose(file) != 0 && !toldOnForm) {
    const int error = errno;
    ShowFileFault(app.fileName, "cOuld nOt be written whOle", error,
                  "it is incOmplete: fill in the fOrm again elsewhere.");
  }
}

}  // namespace

void ArtistForm() {
  const Application artist{
      "kvrn_an.APP", "kvrn_an",
      "\t\xFA\xF9\xC4 KAVREN ARTiST APPLiCATiON \xC4\xF9\xFA \n\n",
      artistFormScreen, artistThanksScreen, true};
  RunForm(artist);
}

void DistroForm() {
  const Application distro{
      "kvrn_ds.APP", "kvrn_ds",
      "\t\xFA\xF9\xC4 KAVREN DiSTRO APPLiCATiON \xC4\xF9\xFA \n\n",
      distroFormScreen, distroThanksScreen, false};
  RunForm(distro);
}

}  // namespace appgen
