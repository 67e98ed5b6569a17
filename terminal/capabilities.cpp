#include "terminal/capabilities.h"
// Before curses, whose term.h makes macros of such names as `columns`.
#include "terminal/tty.h"
#include "terminal/cterm_wrap.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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
  std::string unread;  // why the database could not be read at all; empty when it could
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
  if (setupterm(term.c_str(), STDERR_FILENO, &error) != OK) {
    // The library tells "not found" alike when no file could be opened at
    // all (too many open files, no memory): that cause is told instead.
    const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) t.unread = std::strerror(errno);
    else ::close(fd);
    return t;
  }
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
  } else if (!bbs && !info.found && !info.unread.empty()) {
    c.refusal = "cannot read the description of TERM=" + d.term + ": " + info.unread;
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
  else if (info.found && info.colors < 8 && colorterm.empty()) c.depth = ColourDepth::kMono;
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
  if (ImmediateWrap(d.term)) HoldWrap(c);
  return c;
}

}  // namespace terminal
