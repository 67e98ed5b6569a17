// The --help of every binary. The man pages in docs/man/ say the same at
// length; what a program reads from its environment is what it calls getenv
// for.
#include "cli/command_line.h"

namespace cli {

namespace {

// Macros, because only string literals join their neighbours at compile time; a const char* could
// not stand between two pieces of text. The namespace does not bind them: each holds from its line
// to the end of the file. Descriptions start at the twentieth column, so a name too long for that,
// as in the LC_ALL row, has its description on the next line.
#define KAVREN_TERMINAL_ENVIRONMENT                                              \
  "environment:\n"                                                               \
  "  TERM             the terminal's kind in the terminal database; it must\n"     \
  "                   be able to place its cursor\n"                              \
  "  COLORTERM        truecolor or 24bit: 24-bit colour\n"                        \
  "  KAVREN_GRAPHICS  auto (the default), kitty, sixel or text: the card's\n"     \
  "                   own pixels through a terminal graphics protocol, or\n"      \
  "                   text cells\n"                                               \
  "  TMUX, STY        inside tmux or GNU screen: text cells\n"                    \
  "  LC_ALL, LC_CTYPE, LANG\n"                                                    \
  "                   the character set the screen is sent in (UTF-8,\n"          \
  "                   IBM437, others through iconv)\n"

// Rows for a table the program's own text has already opened under "exit status:", so there is no
// heading here and the text before must end in a line break. The closing break matters as much,
// since more rows or a blank line follow directly. As worked numbers, Ctrl+C sends SIGINT, 2,
// which the shell shows as 130, and SIGTERM, 15, gives 143; the 129 of a hang-up is the same sum
// for SIGHUP, 1.
#define KAVREN_TERMINAL_STATUS                                                   \
  "  2     no terminal, or one that cannot place its cursor (one line on\n"      \
  "        standard error)\n"                                                    \
  "  64    an argument: it takes none (one line on standard error)\n"            \
  "  70    an internal fault (one line on standard error)\n"                     \
  "  129   the terminal hung up\n"                                               \
  "  Ended by a signal (Ctrl+C, SIGTERM), it gives the terminal back and\n"      \
  "  ends by that signal: 128 + its number in the shell.\n"

// Unlike the status rows this block brings its own heading, so a user puts only a blank line
// before it. The options --door-minutes N and --door-socket FD leave a single blank before the
// description; a longer one would need its description on the next line. By the pattern given,
// user 7 on node 2 gets a folder under DIR/user-7/ named by the time and ending in -node2.
#define KAVREN_DOOR_OPTIONS                                                     \
  "door mode, for a bulletin board that runs it as a door:\n"                    \
  "  --door FILE      the drop file the board wrote: DOOR32.SYS, DOOR.SYS,\n"     \
  "                   CHAIN.TXT or DORINFOn.DEF (the kind by its name)\n"         \
  "  --door-user N    the caller's user number, without a drop file (or for\n"    \
  "                   DORINFOn.DEF, which has none)\n"                            \
  "  --door-node N    the node\n"                                                 \
  "  --door-minutes N the caller's minutes left (without a drop file: none)\n"    \
  "  --door-socket FD the caller's telnet socket (else standard I/O)\n"           \
  "  --door-data DIR  where the callers' applications go (needed): each run\n"    \
  "                   in DIR/user-N/YYYY-MM-DDTHH-MM-SSZ-nodeK/\n"                \
  "  --door-idle MIN  no key for so long ends the run (10; 0: never)\n"           \
  "  --door-utf8      UTF-8 to the caller instead of code page 437\n"             \
  "  In a door the caller gets code page 437 and 16 colours whatever the\n"      \
  "  locale and TERM say; a minute before the caller's time or the idle\n"       \
  "  limit runs out a warning shows, and then the run ends as a hang-up\n"      \
  "  does, every confirmed answer kept.\n"

// Pasted straight after KAVREN_TERMINAL_STATUS to add the endings only a door run has; the window
// programs list no door options and leave it out. 65 and 73 are EX_DATAERR and EX_CANTCREAT of
// <sysexits.h>, the same family as kUsageStatus, while 3 lies outside that range.
#define KAVREN_DOOR_STATUS                                                      \
  "  3     in a door: the caller's time or the idle limit ran out\n"            \
  "  65    in a door: the drop file is missing, unreadable or malformed (one\n" \
  "        line on standard error naming the file and the line)\n"           \
  "  73    in a door: the caller's folder cannot be made (a line to the\n"      \
  "        caller, one on standard error)\n"

// Takes the place of KAVREN_TERMINAL_ENVIRONMENT in the window programs, where TERM, the graphics
// protocol and the character set play no part. Its longest names have 15 letters, as
// KAVREN_GRAPHICS has, so the descriptions line up at the same column.
#define KAVREN_WINDOW_ENVIRONMENT                                                \
  "environment:\n"                                                               \
  "  DISPLAY          the X server to open the window on\n"                      \
  "  WAYLAND_DISPLAY  the Wayland compositor to open it on\n"                    \
  "  SDL_VIDEODRIVER  SDL2's choice of window system, when neither is set\n"

// Keeps the numbers of KAVREN_TERMINAL_STATUS for the matching events, so a script can read either
// version alike: 2 when there is nowhere to show the picture, 129 when the user's end goes away,
// here by closing the window. A status changed in one table needs the same change in the other.
#define KAVREN_WINDOW_STATUS                                                     \
  "  2     no display to open a window on (one line on standard error)\n"       \
  "  64    an argument: it takes none (one line on standard error)\n"            \
  "  70    an internal fault (one line on standard error)\n"                     \
  "  129   the window was closed while the program ran\n"                        \
  "  Ended by SIGINT or SIGTERM, it writes every open file out first and\n"     \
  "  ends by that signal: 128 + its number in the shell.\n"

}  // namespace

// The header's extern declaration gives these constants external linkage; a const at namespace
// scope would otherwise be private to this source, and the binaries could not link to it. The two
// usage literals have no comma between them and so form one field, three lines long, each a
// separate way to call the program. A stray comma among the pasted pieces would shift the later
// fields.
const Program kAppgen = {
    "kavren-appgen", "[--help | --version]\n--door FILE --door-data DIR [door options]\n"
    "--door-user N --door-data DIR [door options]",
    "KAVREN's application generator, a DOS program on an emulated VGA shown in this\n"
    "terminal: a title, a menu, the artist and distro application forms, an info\n"
    "page and the credits. It takes no arguments but a bulletin board's door\n"
    "options; the keys are the PC's.\n"
    "\n"
    "files:\n"
    "  kvrn_an.APP, kvrn_ds.APP\n"
    "                   the artist's and the distro's application, written in\n"
    "                   the current directory as each answer is confirmed\n"
    "  kvrn_an.BAK, kvrn_ds.BAK\n"
    "                   the application before, kept when a form starts again\n"
    "\n" KAVREN_DOOR_OPTIONS
    "\n" KAVREN_TERMINAL_ENVIRONMENT
    "\n"
    "exit status:\n"
    "  0     left through the menu's last item\n"
    "  1     left so after a form that lost answers (a write that failed, its\n"
    "        file removed from outside): its fault screen told why\n" KAVREN_TERMINAL_STATUS KAVREN_DOOR_STATUS
    "\n"
    "See kavren-appgen(1); kavren-appgen-window shows the same in a desktop window.\n",
    false};

// Built from the same shared blocks as kAppgen, but with no files section and no status 1, since
// the loader writes no files that could lose answers. Its table therefore goes from 0 straight to
// the 2 that opens KAVREN_TERMINAL_STATUS.
const Program kLoader = {
    "kavren-loader", "[--help | --version]\n--door FILE --door-data DIR [door options]\n"
    "--door-user N --door-data DIR [door options]",
    "The 14-second advertisement of the board THE BRASS LANTERN, a DOS program on\n"
    "an emulated VGA shown in this terminal. It takes no arguments but a bulletin\n"
    "board's door options (a log-on advertisement), reads no keys and writes no\n"
    "files; it ends with its signature line on standard output.\n"
    "\n" KAVREN_DOOR_OPTIONS
    "\n" KAVREN_TERMINAL_ENVIRONMENT
    "\n"
    "exit status:\n"
    "  0     the advertisement played to its end\n" KAVREN_TERMINAL_STATUS KAVREN_DOOR_STATUS
    "\n"
    "See kavren-loader(1); kavren-loader-window shows the same in a desktop window.\n",
    false};

// The rows for 0 and 1 and the .BAK lines repeat kAppgen's word for word, as they are not in a
// shared macro, so a change to either must be made in both. The .APP lines differ on purpose: a
// start from the desktop's menu has no current directory the user chose, so the text names the
// documents folder, then the home folder.
const Program kAppgenWindow = {
    "kavren-appgen-window", "[--help | --version]",
    "KAVREN's application generator in a desktop window (X11 or Wayland): the\n"
    "emulated VGA as a monitor on it shows it, in the program's own fonts and\n"
    "colours. It takes no arguments. Alt+Enter switches full screen; the last\n"
    "picture stays until a key is pressed or the window is closed.\n"
    "\n"
    "files:\n"
    "  kvrn_an.APP, kvrn_ds.APP\n"
    "                   the applications, written in the current directory;\n"
    "                   started from the desktop's menu, in the documents\n"
    "                   folder (xdg-user-dir DOCUMENTS), else the home folder\n"
    "  kvrn_an.BAK, kvrn_ds.BAK\n"
    "                   the application before, kept when a form starts again\n"
    "\n" KAVREN_WINDOW_ENVIRONMENT
    "\n"
    "exit status:\n"
    "  0     left through the menu's last item\n"
    "  1     left so after a form that lost answers (a write that failed, its\n"
    "        file removed from outside): its fault screen told why\n" KAVREN_WINDOW_STATUS
    "\n"
    "See kavren-appgen-window(1); kavren-appgen is the same in a terminal.\n",
    false};

// Says where the signature line goes because a window program may have no terminal behind it: with
// standard output a file or a pipe the line goes there, otherwise on the screen. The running time
// is written here and in kLoader, so the two must change together.
const Program kLoaderWindow = {
    "kavren-loader-window", "[--help | --version]",
    "The 14-second advertisement of the board THE BRASS LANTERN in a desktop window\n"
    "(X11 or Wayland), the emulated VGA as a monitor on it shows it. It takes no\n"
    "arguments and writes no files; its signature line goes to standard output, on\n"
    "the screen unless standard output is a file or a pipe. The last picture stays\n"
    "until a key is pressed or the window is closed.\n"
    "\n" KAVREN_WINDOW_ENVIRONMENT
    "\n"
    "exit status:\n"
    "  0     the advertisement played to its end\n" KAVREN_WINDOW_STATUS
    "\n"
    "See kavren-loader-window(1); kavren-loader is the same in a terminal.\n",
    false};

// Thirteen lines of usage give eleven ways to call it, because the two that start with two blanks
// continue the export and psf lines above them. An .xb file suits either import, and the extension
// of the output tells screen from font. takesArguments is true, so the tool reads its own
// arguments and turns wrong ones away through Refuse, which gives the 64 listed below.
const Program kAssetc = {
    "kavren-assetc",
    "check FILE...\n"
    "fontpair A.font B.font\n"
    "dump SCREEN.screen [--out FILE]\n"
    "png SCREEN.screen --font FONT --out X.png [--cursor COL ROW]\n"
    "sheet FONT --out X.png [--scale N]\n"
    "export SCREEN.screen --font FONT --out X.(xb|bin|ans)\n"
    "  [--program P] [--image NAME] [--date CCYYMMDD] [--compress]\n"
    "export F.font --out X.(psf|f16)\n"
    "import IN.(xb|bin|ans) OUT.screen\n"
    "import IN.(psf|psf.gz|f16|xb) OUT.font [--tail-from F.font]\n"
    "build MANIFEST --out-dir DIR [--depfile FILE]\n"
    "psf IN.psf[.gz] --name NAME --out-cpp X.cpp --out-h X.h\n"
    "  [--namespace NS]",
    "The asset compiler of the KAVREN programs: checks screen (.screen) and font\n"
    "(.font) sources against their rules, compiles them into C++ tables, draws them\n"
    "as PNG pictures of the VGA text mode, and exports and imports the scene's\n"
    "formats (XBin, BIN, ANSI with SAUCE, PSF2, raw 8x16 fonts). A file is written\n"
    "only whole: a source that breaks a rule is refused with its line, or its\n"
    "column and row, and nothing is written. FONT is a .font source or vga, the\n"
    "card's own.\n"
    "\n"
    "environment:\n"
    "  SOURCE_DATE_EPOCH  the SAUCE date of an export when --date is not given\n"
    "                     (else today's, UTC)\n"
    "\n"
    "exit status:\n"
    "  0     done\n"
    "  1     a file refused or not written (its name and the reason on\n"
    "        standard error)\n"
    "  64    a wrong command line (one line on standard error)\n"
    "\n"
    "See kavren-assetc(1).\n",
    true};

// The second usage line starts with two blanks and so belongs to the first, making one way to call
// it. Icons must be asked for by name: a run with no part named writes appgen, loader, fonts and
// animation only.
const Program kPictures = {
    "pictures", "[--out DIR] [--loop-hold MS]\n  [appgen] [loader] [fonts] [animation] [icons]",
    "Runs the KAVREN programs on the headless host and writes what the VGA showed:\n"
    "named moments as PNG files, every font as a glyph sheet, the loader's whole\n"
    "run as an animated GIF, and the window versions' icons\n"
    "(DIR/hicolor/NxN/apps/). With no part named, every part but the icons is\n"
    "written. DIR defaults to docs/pictures. --loop-hold makes the animation loop,\n"
    "holding its last screen MS milliseconds.\n"
    "\n"
    "exit status:\n"
    "  0     every file written\n"
    "  1     a file not written (its name on standard error)\n"
    "  64    a wrong command line (one line on standard error)\n",
    true};

// A picture's delay is its count of refreshes over 70, so one that stays for 35 refreshes is shown
// for half a second. In a key file, a line at 500 followed by one at +250 puts the second at 750
// ms. The quotes round "text" are part of the key syntax, hence the escapes in the literal.
const Program kShare = {
    "share", "FORMAT PROGRAM --out FILE\n  [--keys FILE] [--hold MS] [--until MS] [--loop]",
    "Runs a KAVREN program (appgen or loader) on its own clock, no terminal or\n"
    "window needed, and writes the run as FORMAT:\n"
    "  apng       an animated PNG, 720x400, each picture for the refreshes it\n"
    "             lasted (delays in 70ths of a second)\n"
    "  asciicast  an asciicast v2 of the terminal version's bytes, 80x25, 24-bit\n"
    "             colour, the card's 16 colours as its theme\n"
    "  webm, mp4  video, VP9 (lossless) or H.264, 1440x1080 at 70 frames a second\n"
    "  ans        the loader as an ANSImation for 38,400 bps, with SAUCE\n"
    "--keys FILE gives the keys of a scripted session, one line a moment:\n"
    "  TIME KEY...  TIME in milliseconds from the start (or +MS after the line\n"
    "  before); KEY a name (Enter, Esc, Space, Tab, Backspace, Up, Down, Left,\n"
    "  Right, Home, End, PgUp, PgDn, F1-F10) or a \"text\" typed; a last line\n"
    "  \"TIME stop\" ends the run there. Without more keys the run stops at the\n"
    "  next key wait.\n"
    "--hold MS holds the screen the run leaves (default 2000). --until MS ends\n"
    "the recording at MS, a clip of the run's start. --loop makes an animated\n"
    "PNG play for ever.\n"
    "\n"
    "environment:\n"
    "  SOURCE_DATE_EPOCH  the SAUCE date of an ANSImation (else today's, UTC)\n"
    "\n"
    "exit status:\n"
    "  0     the file written\n"
    "  1     the file not written (what and where on standard error); nothing\n"
    "        is left under its name\n"
    "  64    a wrong command line (one line on standard error)\n",
    true};

// Both --root and --out stand without brackets because they are required; only the date may be
// left out. It is looked for in the same order as in kAssetc: --date, then SOURCE_DATE_EPOCH, then
// today in UTC. That variable counts seconds from 1970, so 86400 means 19700102 in the form --date
// takes.
const Program kArtpack = {
    "artpack", "--root REPO --out DIR [--date CCYYMMDD]",
    "Writes the art pack of both KAVREN programs into DIR: every screen as XBin,\n"
    "BIN and ANSI with SAUCE records, the fonts as PSF2 and raw 8x16, and\n"
    "FILE_ID.DIZ. REPO is the source tree the screens and fonts are read from.\n"
    "\n"
    "environment:\n"
    "  SOURCE_DATE_EPOCH  the SAUCE date when --date is not given (else\n"
    "                     today's, UTC)\n"
    "\n"
    "exit status:\n"
    "  0     the pack written\n"
    "  1     a file refused or not written (the reason on standard error)\n"
    "  64    a wrong command line (one line on standard error)\n",
    true};

}  // namespace cli
