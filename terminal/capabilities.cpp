#include "terminal/capabilities.h"
// Before curses, whose term.h makes macros of such names as `columns`.
#include "terminal/tty.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace terminal {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Terminals of the bulletin-board kind: code page 437 and 16 colours.
bool BbsKind(const std::string& term) {
  return StartsWith(term, "pcansi") || term == "ansi-bbs" || term == "syncterm";
}

bool LinuxConsole(const std::string& term) { return term == "linux" || StartsWith(term, "linux-"); }

// Terminals that take 24-bit colour although their terminfo entries do not say.
bool KnownTrueColour(const std::string& term) {
  for (const char* t : {"xterm-kitty", "alacritty", "foot", "wezterm", "contour", "xterm-ghostty", "iterm2"})
    if (term == t || StartsWith(term, (std::string(t) + "-").c_str())) return true;
  return false;
}

// "UTF-8", "utf8", "UTF8" all compare as "UTF8".
std::string Plain(const std::string& codeset) {
  std::string s;
  for (char c : codeset)
    if (c != '-' && c != '_') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct Terminfo {
  bool found = false;
  bool cup = false;
  int colors = -1;
  bool rgb = false;
  bool rep = false;
  bool erase = false;
};

bool HasString(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

Terminfo ReadTerminfo(const std::string& term) {
  Terminfo t;
  int error = 0;
  // The description only: no output goes through the library.
  if (setupterm(term.c_str(), STDERR_FILENO, &error) != OK) return t;
  t.found = true;
  t.cup = HasString("cup");
  t.colors = tigetnum(const_cast<char*>("colors"));
  t.rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetflag(const_cast<char*>("Tc")) > 0 ||
          t.colors >= (1 << 24);
  t.rep = HasString("rep");
  t.erase = HasString("ech") && tigetflag(const_cast<char*>("bce")) > 0;
  del_curterm(cur_term);
  return t;
}

}  // namespace

Description DescribeEnvironment() {
  Description d;
  d.term = Env("TERM");
  d.colorterm = Env("COLORTERM");
  d.insideGnuScreen = !Env("STY").empty() && Env("TMUX").empty();
  const char* name = std::setlocale(LC_CTYPE, "");
  if (name) {
    d.locale = name;
    d.codeset = nl_langinfo(CODESET);
  } else {
    // The locale is not installed: its name still tells the codeset the
    // terminal was set up with ("de_DE.ISO-8859-1@euro").
    std::string wanted = Env("LC_ALL");
    if (wanted.empty()) wanted = Env("LC_CTYPE");
    if (wanted.empty()) wanted = Env("LANG");
    d.locale = wanted;
    const std::size_t dot = wanted.find('.');
    d.codeset = dot == std::string::npos ? "" : wanted.substr(dot + 1, wanted.find('@') - dot - 1);
    if (d.codeset.empty()) d.locale = "C";
  }
  return d;
}

Capabilities Detect(const Description& d) {
  Capabilities c;
  const bool bbs = BbsKind(d.term);
  const Terminfo info = d.term.empty() ? Terminfo{} : ReadTerminfo(d.term);
  if (d.term.empty()) {
    c.refusal = "needs a terminal that can place its cursor, and TERM is not set";
  } else if (!bbs && !info.found) {
    c.refusal = "needs a terminal that can place its cursor, and TERM=" + d.term + " is not in the terminal database";
  } else if (!bbs && !info.cup) {
    c.refusal = "needs a terminal that can place its cursor, and TERM=" + d.term + " cannot";
  }

  // Under GNU screen's own TERM, COLORTERM speaks of the terminal outside it.
  const bool screenWindow = d.insideGnuScreen && d.term.rfind("screen", 0) == 0;
  const std::string colorterm = screenWindow ? "" : Plain(d.colorterm);
  if (LinuxConsole(d.term)) c.depth = ColourDepth::kLinuxPalette;
  else if (bbs) c.depth = ColourDepth::k16;
  else if (colorterm == "TRUECOLOR" || colorterm == "24BIT" || info.rgb || KnownTrueColour(d.term))
    c.depth = ColourDepth::kTrueColour;
  else if (info.colors >= 256) c.depth = ColourDepth::k256;
  else c.depth = ColourDepth::k16;

  const std::string codeset = Plain(d.codeset);
  if (bbs || codeset == "IBM437" || codeset == "CP437" || codeset == "437") {
    c.charset = Charset::kCp437;
    c.codeset = "IBM437";
  } else if (codeset == "UTF8" || d.locale == "C" || d.locale == "POSIX" || d.codeset.empty()) {
    // The plain C locale is nearly always a locale left unset in a UTF-8 terminal.
    c.charset = Charset::kUtf8;
    c.codeset = "UTF-8";
  } else {
    c.charset = Charset::kOther;
    c.codeset = d.codeset;
  }

  c.repeat = info.rep;
  c.erase = info.erase;
  if (LinuxConsole(d.term)) {
    c.cursorShape = "\x1b[?2c";  // the console's own cursor control: an underline, which it blinks
    c.cursorReset = "\x1b[?0c";
  } else if (!bbs) {
    c.cursorShape = "\x1b[3 q";  // DECSCUSR 3: blinking underline
    c.cursorReset = "\x1b[0 q";  // the terminal's own default
  }
  return c;
}

void QueryCursor(int tty, int timeoutMs, Capabilities& caps, std::string& typed) {
  static const char kAsk[] = "\x1b[6n";
  if (::write(tty, kAsk, sizeof kAsk - 1) != static_cast<ssize_t>(sizeof kAsk - 1)) return;
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string got;
  for (;;) {
    // The answer: ESC [ row ; column R, rows and columns from 1.
    for (std::size_t at = got.find("\x1b["); at != std::string::npos; at = got.find("\x1b[", at + 1)) {
      std::size_t i = at + 2;
      int row = 0, column = 0, digits = 0;
      while (i < got.size() && std::isdigit(static_cast<unsigned char>(got[i])) && digits < 6)
        row = row * 10 + (got[i++] - '0'), ++digits;
      if (i >= got.size() || got[i] != ';' || digits == 0) continue;
      ++i;
      digits = 0;
      while (i < got.size() && std::isdigit(static_cast<unsigned char>(got[i])) && digits < 6)
        column = column * 10 + (got[i++] - '0'), ++digits;
      if (i >= got.size() || got[i] != 'R' || digits == 0) continue;
      // A terminal's cursor is on its screen: an answer beyond it (a broken
      // or forged one) stands for the last row or column, never for a
      // million lines to scroll.
      ClampToScreen(tty, column, row);
      caps.startRow = std::max(row, 1) - 1;
      caps.startColumn = std::max(column, 1) - 1;
      typed += got.substr(0, at);
      typed += got.substr(i + 1);
      return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{tty, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = ReadTerminal(tty, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  typed += got;  // no answer: whatever came is the user's
}

}  // namespace terminal
