#pragma once
// A real terminal for end-to-end tests: a program runs on a pseudo-terminal
// as it would in a terminal window, and its output is interpreted by libvterm,
// a complete terminal emulator, so a test checks what a user would see.
//
//   pty::Session s({"build/bin/loader"});        // 80x25 unless told otherwise
//   s.WaitForText("THE BRASS", 5000);            // pumps output until it shows
//   pty::Cell c = s.Screen().At(0, 17);          // glyph, fg and bg as 24-bit RGB
//   s.Type("\r");  s.Type("\x1b[A");             // keys as a terminal sends them
//   s.Resize(60, 20);  s.Signal(SIGTERM);
//   int status = s.WaitExit(5000);               // wait(2) status; -1 on timeout
//   termios t = s.Modes();                       // the terminal's modes now
//
// Columns and rows count from 0. The child is a session leader with the
// pseudo-terminal as its controlling terminal, so Ctrl+C typed in it is a
// SIGINT as in a real terminal. Pseudo-terminals need no terminal of the test
// process: this works in CI with no standard input.
//
// RunWithoutTerminal starts a program with no controlling terminal at all
// (its own session, standard input from /dev/null, output to pipes), as cron
// or `ssh host prog` would.
#include <sys/resource.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pty {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Cell {
  char32_t glyph = U' ';  // U' ' for an empty cell
  Rgb fg, bg;             // the colours shown; the terminal's defaults when set to none
  bool defaultFg = true, defaultBg = true;
  // The palette entry a colour was given as (SGR 30-37, 90-97, 38;5;n); -1
  // for a colour given as RGB or left to the terminal's default.
  int fgIndex = -1, bgIndex = -1;
  bool bold = false;     // SGR 1
  bool reverse = false;  // SGR 7 (fg and bg above are already swapped)
  bool underline = false;  // SGR 4
};

// A terminal emulator's screen, fed with bytes.
class VirtualTerminal {
 public:
  // `utf8` false: a terminal of a single-byte character set (bytes A0h-FFh
  // shown as the code points of the same number).
  explicit VirtualTerminal(int columns = 80, int rows = 25, bool utf8 = true);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void Feed(const std::string& bytes);
  void Resize(int columns, int rows);
  // What the emulator answered to the bytes fed (device attributes, ...).
  std::string TakeAnswers();

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  Cell At(int column, int row) const;
  std::string Text(int row) const;  // the row's glyphs in UTF-8, trailing blanks removed
  bool Contains(const std::string& utf8) const;  // on any row
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  int Bells() const { return bells_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int columns_, rows_;
  bool cursorVisible_ = true;
  int bells_ = 0;
  friend struct Callbacks;
};

class Session {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    int cellWidth = 0, cellHeight = 0;  // the pixels a cell has in the size report; 0: not told
    std::string workingDirectory;  // empty: the test's own
    std::string stdoutFile;        // non-empty: standard output redirected there
    bool stdoutReaderGone = false; // standard output a pipe whose reading end is closed
    // Run in the child just before the program starts (limits, signal
    // dispositions that survive exec); async-signal-safe calls only.
    std::function<void()> beforeExec;
    // The terminal as the program finds it described; an empty value unsets.
    std::string term = "xterm-256color";
    std::string colorterm = "truecolor";
    std::string locale = "C.UTF-8";  // LC_ALL
    std::vector<std::pair<std::string, std::string>> environment;  // more variables
    bool utf8 = true;        // the terminal's character set: UTF-8 or single bytes
    // A terminal of a single-byte character set ("ISO-8859-1", "IBM437"): it
    // shows byte 80h-FFh as that set's character (C0 controls stay controls).
    std::string charset;
    bool answers = true;     // the terminal answers queries (where its cursor is)
    std::string before;      // shown before the program starts, as a shell's lines
  };
  explicit Session(const std::vector<std::string>& argv) : Session(argv, Options{}) {}
  Session(const std::vector<std::string>& argv, const Options& options);
  ~Session();  // kills a child still running
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Type(const std::string& bytes);
  void Resize(int columns, int rows);
  void Signal(int sig);
  // Reads output until `done` holds or `timeoutMs` passes; false on timeout.
  bool WaitFor(const std::function<bool(const VirtualTerminal&)>& done, int timeoutMs);
  bool WaitForText(const std::string& utf8, int timeoutMs);
  // Reads the rest of the output and the child's status (as wait(2) gives
  // it); -1 when it has not ended within the time, and then it is killed.
  int WaitExit(int timeoutMs);
  // Reads what output there is, for up to `ms`.
  void Pump(int ms);

  const VirtualTerminal& Screen() const { return screen_; }
  VirtualTerminal& Screen() { return screen_; }  // a test may write to it as the shell would
  termios Modes() const;
  pid_t Pid() const { return pid_; }
  std::size_t BytesReceived() const { return bytes_; }
  const std::string& Output() const { return output_; }  // every byte the program sent, as sent
  const rusage& Usage() const { return usage_; }  // the child's, once it has ended

 private:
  bool ReadSome(int timeoutMs);

  VirtualTerminal screen_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the terminal outlives the child and its modes can be read
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
  std::size_t bytes_ = 0;
  std::string output_;
  rusage usage_{};
  bool answers_ = true;
  std::string decoded_[256];  // bytes as the terminal's character set shows them, empty: as they are
};

struct Outcome {
  int status = -1;  // as wait(2) gives it
  std::string stdoutText;
  std::string stderrText;
};
// Killed, with status -1, when it has not ended within `timeoutMs`.
Outcome RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& workingDirectory = "",
                           int timeoutMs = 20000);

// Modes a freshly opened terminal has (echo, line editing, CR to LF), the
// ones every test terminal starts with.
termios CookedModes();

}  // namespace pty
