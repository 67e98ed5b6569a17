// A small DOS program run on the terminal host by its tests, built from the
// same console, file and palette layers as the real programs: a coloured
// title, every character code, a palette fade, a line typed into a file, the
// codes of the keys typed, a bell, a line on standard output, exit status 3.
#include "dos/console.h"
#include "dos/runtime.h"
#include "dos/stdout.h"
#include "dos/textfile.h"
#include "machine/io.h"
#include "terminal/main.h"
#include "tpal/tpal.h"

namespace {

void DemoMain() {
  tpal::InitTPALDriver();
  tpal::BlankPalette();
  dos::textbackground(0);
  dos::textcolor(7);
  dos::clrscr();
  dos::textcolor(14);
  dos::cprintf("KAVREN DEMO");
  dos::gotoxy(1, 2);
  dos::textcolor(9);
  dos::textbackground(4);
  dos::cprintf("blue on red");
  dos::textbackground(0);
  dos::textcolor(7);
  // Rows 21-24: character codes 0-255, 64 a row, straight into text memory.
  for (int code = 0; code < 256; ++code) {
    const int cell = (20 + code / 64) * 80 + code % 64;
    machine::pokeb(0xB800, static_cast<std::uint16_t>(cell * 2), static_cast<std::uint8_t>(code));
  }
  tpal::FadeIn(5);

  dos::File* file = dos::fopen("demo.txt", "wt");
  dos::fprintf(file, "header\n");
  dos::gotoxy(1, 5);
  dos::cprintf("name: ");
  char line[22] = {20};
  dos::cgets(line);
  dos::fprintf(file, "name: %s\n", line + 2);
  dos::fclose(file);

  dos::gotoxy(1, 6);
  dos::cprintf("keys:");
  for (;;) {
    const int c = dos::getch();
    if (c == 'q') break;
    dos::cprintf(" %d", c);
  }
  dos::cprintf("\a");
  tpal::FadeOut(5);
  tpal::DoneTPALDriver();
  dos::gotoxy(1, 8);
  dos::printf("bye\n");
  dos::exit(3);
}

}  // namespace

int main() { return terminal::Main("terminal_demo", DemoMain); }
