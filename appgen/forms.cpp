#include "appgen/forms.h"

#include <cerrno>
#include <cstring>

#include "appgen/application_file.h"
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
  const char* backupName;  // where the previous application is kept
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

bool formFailed = false;  // answers were lost: the run tells so in its status

void TellIncomplete() {
  dos::textcolor(15);
  dos::gotoxy(nameColumn, nameRow);
  dos::cprintf("%s", incompleteNotice);
}

// A screen of its own, in the VGA's font, for a file the applicant cannot
// hand in: painted while the palette is black, like every screen.
void ShowFileFault(const std::string& fileName, const char* what, const std::string& reason,
                   const char* consequence) {
  dos::textbackground(0);
  dos::textcolor(7);
  dos::clrscr();
  dos::textcolor(15);
  dos::gotoxy(13, 10);
  dos::cprintf("the phile %s %s:", fileName.c_str(), what);
  dos::textcolor(7);
  dos::gotoxy(13, 12);
  dos::cprintf("%.60s", reason.c_str());
  dos::gotoxy(13, 14);
  dos::cprintf("%s", consequence);
  dos::textcolor(15);
  dos::gotoxy(13, 24);
  dos::cprintf("%s", anyKeyPrompt);
  // Keys typed before the screen shows (the rest of a form pasted at once)
  // were meant for the form: none of them answers this screen or what follows.
  dos::flushkeys();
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

// The answers that did not reach the disk, told on a screen of their own in
// place of the thank-you page, which would ask for a file that is not whole.
void ShowIncompleteFile(const Application& app, int error) {
  formFailed = true;
  ShowFileFault(app.fileName, "cOuld nOt be written whOle", std::strerror(error),
                "yOur answers are nOt all in it: fill in the fOrm again elsewhere.");
}

// The file lost its name from outside (its folder removed, say): what is
// written reaches no one, and the applicant is told so instead of thanked.
void ShowFileGone(const Application& app) {
  formFailed = true;
  ShowFileFault(app.fileName, "is gOne", "remOved frOm Outside while the fOrm was Open",
                "yOur answers went with it: fill in the fOrm again elsewhere.");
}

void RunForm(const Application& app) {
  StartFault fault;
  dos::File* file =
      StartApplicationFile(app.fileName, app.backupName, StoredBytes(app.header) + MostAnswerBytes(), fault);
  if (!file) {
    ShowFileFault(fault.file, "cOuld nOt be created", fault.reason, fault.consequence);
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
    // On the disk itself as soon as it is confirmed, before the next field
    // is drawn (the header goes with the first): a run that ends at any
    // moment, or a power cut, loses nothing already entered. An answer that
    // did not reach the disk, or a file no longer there, ends the form at
    // once, so that the applicant types nothing more into it.
    const bool committed = dos::commit(file) == 0;
    const int error = errno;
    const bool named = dos::named(file);
    if (!committed || !named) {
      dos::fclose(file);
      tpal::FadeOut(5);
      tpal::RestoreFont();
      if (!named) ShowFileGone(app);
      else ShowIncompleteFile(app, error);
      return;
    }
  }
  ApplicationFileFinished(app.fileName);
  dos::gotoxy(nameColumn, nameRow);
  dos::printf("%s", app.shownName);
  dos::gotoxy(extensionColumn, nameRow);
  dos::printf("app");
  // Every answer is on disk; the close can still fail (a network file
  // system writes at the close).
  int error = 0;
  bool gone = false;
  if (app.artist && !dos::named(file)) {
    gone = true;
    dos::fclose(file);
    TellIncomplete();
  } else if (app.artist && dos::fclose(file) != 0) {
    error = errno;
    TellIncomplete();
  }
  WaitAtPrompt();
  tpal::FadeOut(5);
  tpal::RestoreFont();
  if (gone) {
    ShowFileGone(app);
    return;
  }
  if (error != 0) {
    ShowIncompleteFile(app, error);
    return;
  }
  // The thank-you page asks for the file by its name: it must still have it.
  if (!app.artist && !dos::named(file)) {
    dos::fclose(file);
    ShowFileGone(app);
    return;
  }
  dos::DrawScreen(app.thanksScreen);
  tpal::FadeIn(5);
  WaitAtPrompt();
  tpal::FadeOut(5);
  if (app.artist) return;
  const bool named = dos::named(file);
  if (dos::fclose(file) != 0) ShowIncompleteFile(app, errno);
  else if (!named) ShowFileGone(app);
}

}  // namespace

bool AnyFormFailed() { return formFailed; }

void ArtistForm() {
  const Application artist{
      "kvrn_an.APP", "kvrn_an.BAK", "kvrn_an",
      "\t\xFA\xF9\xC4 KAVREN ARTiST APPLiCATiON \xC4\xF9\xFA \n\n",
      artistFormScreen, artistThanksScreen, true};
  RunForm(artist);
}

void DistroForm() {
  const Application distro{
      "kvrn_ds.APP", "kvrn_ds.BAK", "kvrn_ds",
      "\t\xFA\xF9\xC4 KAVREN DiSTRO APPLiCATiON \xC4\xF9\xFA \n\n",
      distroFormScreen, distroThanksScreen, false};
  RunForm(distro);
}

}  // namespace appgen
