#include "terminal/capabilities.h"
// Before curses, whose term.h makes macros of such names as `columns`.
#include "terminal/tty.h"
#include "terminal/terminal_facts.h"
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

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "UTF-8", "utf8", "UTF8" all compare as "UTF8".
std::string Plain(const std::string& codeset) {
  std::string s;
  for (char c : codeset)
    if (c != '-' && c != '_') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool HasString(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

}  // namespace

Terminfo ReadTerminfo(const std::string& term) {
  Terminfo t;
  if (term.empty()) return t;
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

Description DescribeEnvironment() {
  Description d;
  d.term = Env("TERM");
  d.colorterm = Env("COLORTERM");
  const std::string sty = Env("STY"), tmux = Env("TMUX");
  d.insideGnuScreen = !sty.empty() && tmux.empty();
  d.multiplexer = InsideMultiplexer(d.term.c_str(), tmux.c_str(), sty.c_str());
  if (const char* graphics = std::getenv("KAVREN_GRAPHICS")) d.graphics = graphics;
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

Capabilities Describe(const Description& d, const Terminfo& info) {
  Capabilities c;
  const bool bbs = BbsKind(d.term);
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
  const bool screenWindow = d.insideGnuScreen && GnuScreensTerm(d.term);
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
