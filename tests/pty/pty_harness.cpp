/*
 * Runs a program on a pseudo-terminal and turns what it writes into a libvterm screen that a test
 * can question. Output takes one path: ReadSome takes bytes from the master end, logs them raw,
 * translates them through decoded_, feeds the screen and types the emulator's answers back.
 * Nothing reads in the background, so the screen moves on only while Pump, WaitFor or WaitExit
 * runs. WaitExit and the destructor share ended_, which keeps a reaped child from being killed
 * again. RunWithoutTerminal does without a screen and collects two pipes under one deadline.
 */
#include "tests/pty/pty_harness.h"


#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>
#include <iconv.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "render/utf8.h"
#include "tests/pty/child.h"

namespace pty {

// Keeps libvterm's types out of the header. The screen belongs to vt and is freed with it.
struct VirtualTerminal::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool singleBytes = false;
};

// Stands outside the unnamed namespace because VirtualTerminal names it as a friend; in there it
// would be another type, without access to the private members.
struct Callbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<VirtualTerminal*>(user)->bells_;
    return 1;
  }
};

namespace {
// Filled by position, so the order must match libvterm's struct. libvterm keeps the pointer, not a
// copy, so the table must outlive the terminals using it.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, &Callbacks::SetTermProp, &Callbacks::Bell, nullptr, nullptr, nullptr,
};


long long NowMs() {
  using namespace std::chrono;
  // The steady clock keeps deadlines right when the system time is changed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

VirtualTerminal::VirtualTerminal(int columns, int rows, bool utf8)
    : impl_(new Impl), columns_(columns), rows_(rows) {
  impl_->vt = vterm_new(rows, columns);
  // libvterm has no single-byte character set of its own beyond ASCII (it
  // folds bytes A0h-FFh onto ASCII): Feed turns them into the characters of
  // the same number and keeps libvterm on UTF-8.
  impl_->singleBytes = !utf8;
  vterm_set_utf8(impl_->vt, 1);
  impl_->screen = vterm_obtain_screen(impl_->vt);
  // Set before the reset, so that the properties the reset announces, such as a visible cursor,
  // reach this object.
  vterm_screen_set_callbacks(impl_->screen, &kCallbacks, this);
  vterm_screen_reset(impl_->screen, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(impl_->vt); }

void VirtualTerminal::Feed(const std::string& bytes) {
  if (impl_->singleBytes) {
    std::string wide;
    for (char ch : bytes) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c < 0x80) {
        wide += ch;
      } else if (c < 0xA0) {  // C1 controls, as their 7-bit forms ESC 40h-5Fh
        // Byte 9Bh becomes ESC 5Bh, which is ESC [, the start of a control sequence.
        wide += '\x1b';
        wide += static_cast<char>(c - 0x40);
      } else {
        // Byte E9h becomes U+00E9, in UTF-8 the two bytes C3h A9h.
        utf8::Append(wide, c);
      }
    }
    vterm_input_write(impl_->vt, wide.data(), wide.size());
    vterm_screen_flush_damage(impl_->screen);
    return;
  }
  vterm_input_write(impl_->vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(impl_->screen);
}

std::string VirtualTerminal::TakeAnswers() {
  std::string out;
  char buffer[256];
  // Reading also empties libvterm's buffer, so each answer is handed out once.
  for (std::size_t n; (n = vterm_output_read(impl_->vt, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

void VirtualTerminal::Resize(int columns, int rows) {
  // Text and Contains take their bounds from these, so they must change together with libvterm's
  // own size.
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(impl_->vt, rows, columns);
}

Cell VirtualTerminal::At(int column, int row) const {
  VTermScreenCell c;
  Cell out;
  // A position off the screen gives a blank cell in default colours.
  if (!vterm_screen_get_cell(impl_->screen, VTermPos{row, column}, &c)) return out;
  out.glyph = c.chars[0] ? c.chars[0] : U' ';
  out.defaultFg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
  out.defaultBg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  // Palette numbers have to be read before the conversion to RGB below, which overwrites them.
  if (VTERM_COLOR_IS_INDEXED(&c.fg) && !out.defaultFg) out.fgIndex = c.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&c.bg) && !out.defaultBg) out.bgIndex = c.bg.indexed.idx;
  vterm_screen_convert_color_to_rgb(impl_->screen, &c.fg);
  vterm_screen_convert_color_to_rgb(impl_->screen, &c.bg);
  out.fg = {c.fg.rgb.red, c.fg.rgb.green, c.fg.rgb.blue};
  out.bg = {c.bg.rgb.red, c.bg.rgb.green, c.bg.rgb.blue};
  out.bold = c.attrs.bold;
  out.reverse = c.attrs.reverse;
  out.underline = c.attrs.underline != 0;
  if (c.attrs.reverse) {  // shown the other way round, each colour with what it came from
    std::swap(out.fg, out.bg);
    std::swap(out.defaultFg, out.defaultBg);
    std::swap(out.fgIndex, out.bgIndex);
  }
  return out;
}

std::string VirtualTerminal::Text(int row) const {
  std::string s;
  for (int c = 0; c < columns_; ++c) utf8::Append(s, At(c, row).glyph);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool VirtualTerminal::Contains(const std::string& utf8) const {
  for (int r = 0; r < rows_; ++r)
    if (Text(r).find(utf8) != std::string::npos) return true;
  return false;
}

// Asked of libvterm's state layer, since no cursor movement callback is installed.
int VirtualTerminal::CursorColumn() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &p);
  return p.col;
}

int VirtualTerminal::CursorRow() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &p);
  return p.row;
}

termios CookedModes() {
  termios t{};
  // Control characters left at zero are disabled on Linux. With ONLCR a program's "\n" reaches the
  // master as "\r\n", and Output() shows it so.
  t.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | B38400;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
  t.c_cc[VINTR] = 3;
  t.c_cc[VQUIT] = 28;
  t.c_cc[VERASE] = 127;
  t.c_cc[VKILL] = 21;
  t.c_cc[VEOF] = 4;
  t.c_cc[VSUSP] = 26;
  t.c_cc[VSTART] = 17;
  t.c_cc[VSTOP] = 19;
  t.c_cc[VMIN] = 1;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

Session::Session(const std::vector<std::string>& argv, const Options& options)
    : screen_(options.columns, options.rows, options.utf8 || !options.charset.empty()),
      answers_(options.answers) {
  // Builds the table for bytes 80h-FFh; lower bytes keep an empty entry and pass through
  // unchanged. For "IBM437", byte 80h becomes C3h 87h, the UTF-8 of U+00C7. The screen is
  // therefore put in UTF-8 mode whenever a charset is named.
  if (!options.charset.empty()) {
    iconv_t cd = iconv_open("UTF-8", options.charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for " + options.charset);
    for (int b = 0x80; b < 256; ++b) {
      char in[1] = {static_cast<char>(b)}, out[8];
      char* ip = in;
      char* op = out;
      std::size_t il = 1, ol = sizeof out;
      // Back to the initial state, so that one byte's conversion cannot affect the next.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      decoded_[b] = iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) ? "?" : std::string(out, op);
    }
    iconv_close(cd);
  }
  // Goes straight to the screen: it is neither translated by decoded_ nor counted in Output().
  screen_.Feed(options.before);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options.columns);
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_xpixel = static_cast<unsigned short>(options.columns * options.cellWidth);
  ws.ws_ypixel = static_cast<unsigned short>(options.rows * options.cellHeight);
  termios modes = CookedModes();
  // Size and modes are in place before the fork, so the program finds them at its first look.
  if (openpty(&master_, &slave_, nullptr, &modes, &ws) != 0) throw std::runtime_error("openpty failed");
  // The program must not inherit these two; the dup2 copies made in the child do not carry the
  // flag.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Must come first: only a session leader can take a controlling terminal. It also makes the
    // child lead its own group, which KillChild then ends as a whole.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (!options.stdoutFile.empty()) {
      const int fd = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
    }
    // Comes after the file redirection, so it wins when both are asked for.
    if (options.stdoutReaderGone) {
      int ends[2];
      if (pipe(ends) != 0) _exit(126);
      close(ends[0]);
      dup2(ends[1], 1);
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    // Ignored signals and the blocked mask survive exec, so whatever the test process had set is
    // undone here.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGPIPE, SIGCHLD}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    auto set = [](const char* name, const std::string& value) {
      if (value.empty()) unsetenv(name);
      else setenv(name, value.c_str(), 1);
    };
    set("TERM", options.term);
    set("COLORTERM", options.colorterm);
    set("LC_ALL", options.locale);
    // Applied last, so an entry here can override TERM, COLORTERM or LC_ALL.
    for (const auto& [name, value] : options.environment) set(name.c_str(), value);
    if (options.beforeExec) options.beforeExec();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // No PATH search: argv[0] must be a path, and a relative one counts from the new working
    // directory.
    execv(args[0], args.data());
    // Leaves without running the test process's exit handlers or flushing its copied buffers.
    _exit(127);
  }
}

Session::~Session() {
  // Once reaped, the process number may belong to another process, hence the check.
  if (!ended_) KillChild(pid_);
  close(master_);
  close(slave_);
}

void Session::Type(const std::string& bytes) {
  std::size_t done = 0;
  // The terminal may take only part of the bytes at once. An error other than an interruption
  // drops the rest silently.
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

void Session::Resize(int columns, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  // Resized before the program is told, so its redraw lands on a screen of the new size.
  screen_.Resize(columns, rows);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends the foreground group SIGWINCH
}

// Reaches the program alone, whereas a typed Ctrl+C goes to the whole foreground group.
void Session::Signal(int sig) { kill(pid_, sig); }

bool Session::ReadSome(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  // False means no output in time or a failed read; callers do not tell them apart.
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  bytes_ += static_cast<std::size_t>(n);
  output_.append(buffer, static_cast<std::size_t>(n));
  std::string shown;
  // Works byte by byte, yet a UTF-8 character split between two reads survives, because libvterm
  // holds the unfinished part until the next feed.
  for (ssize_t k = 0; k < n; ++k) {
    const auto b = static_cast<unsigned char>(buffer[k]);
    if (decoded_[b].empty()) shown += static_cast<char>(b);
    else shown += decoded_[b];
  }
  screen_.Feed(shown);
  // A terminal answers what it is asked (device attributes, where its cursor
  // is) on the program's input, unless the test has it keep silent.
  const std::string answers = screen_.TakeAnswers();
  if (answers_ && !answers.empty()) Type(answers);
  return true;
}

void Session::Pump(int ms) {
  const long long end = NowMs() + ms;
  // Lasts the full time even when the program falls silent.
  for (long long now = NowMs(); now < end; now = NowMs()) ReadSome(static_cast<int>(end - now));
}

bool Session::WaitFor(const std::function<bool(const VirtualTerminal&)>& done, int timeoutMs) {
  const long long end = NowMs() + timeoutMs;
  // Tested before the first read, so a condition already met succeeds even with a timeout of 0.
  // Text drawn and erased within one read goes unseen.
  while (!done(screen_)) {
    const long long now = NowMs();
    if (now >= end) return false;
    // Short slices have the condition tested again about every 50 ms even without output.
    ReadSome(static_cast<int>(std::min<long long>(end - now, 50)));
  }
  return true;
}

bool Session::WaitForText(const std::string& utf8, int timeoutMs) {
  // The text must stand within a single row.
  return WaitFor([&](const VirtualTerminal& t) { return t.Contains(utf8); }, timeoutMs);
}

int Session::WaitExit(int timeoutMs) {
  const long long end = NowMs() + timeoutMs;
  while (!ended_) {
    int status;
    const pid_t r = wait4(pid_, &status, WNOHANG, &usage_);
    if (r == pid_) {
      ended_ = true;
      status_ = status;
      break;
    }
    const long long now = NowMs();
    if (now >= end) {
      // Wedged: gone now, not at the end of the test.
      KillChild(pid_);
      ended_ = true;
      status_ = -1;
      return -1;
    }
    // Reading goes on while waiting: a program blocked on a full terminal buffer would never end.
    ReadSome(static_cast<int>(std::min<long long>(end - now, 5)));
  }
  // Output can still be queued after the exit. As slave_ stays open there is no end of file, so an
  // empty queue ends the loop.
  while (ReadSome(0)) {
  }
  return status_;
}

termios Session::Modes() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

Outcome RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& workingDirectory,
                           int timeoutMs) {
  // One deadline covers reading and waiting: with 300 ms allowed and both pipes closed after 120,
  // about 180 remain for the exit.
  const long long end = NowMs() + timeoutMs;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // a new session has no controlling terminal
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // While the parent held these writing ends, the pipes would never report their end.
  close(out[1]);
  close(err[1]);
  Outcome o;
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    const long long left = end - NowMs();
    if (left <= 0 || poll(p, 2, static_cast<int>(left)) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      // A pipe closed with nothing left reports POLLHUP alone, and the read then returns 0.
      if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(p[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(p[i].fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        p[i].fd = -1;
        --open;
      } else {
        (i == 0 ? o.stdoutText : o.stderrText).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  for (pollfd& f : p)
    if (f.fd >= 0) close(f.fd);
  // Clamped because the deadline may have passed while reading.
  o.status = WaitChild(pid, static_cast<int>(std::max<long long>(0, end - NowMs())));
  return o;
}

}  // namespace pty
