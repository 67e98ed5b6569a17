// The loader's run over a slow link: its pseudo-terminal is read by a relay
// that takes at most N bytes a second (as a modem or a thin line would) and
// hands them to a terminal emulator (libvterm, which answers the start-up
// round's questions back over the same link). For each rate and drawing:
// when the last picture arrived, counted from the end of the start-up round
// (the run's waits are 14,176 ms), and how many bytes came.
//   build/bin/slow_link_bench [path/to/loader] [runs] [drawing|rate...] [-v]
// The drawings are text (24-bit), kitty and sixel; the rates bytes a second
// (0: unlimited), 960, 2,400, 9,600 and unlimited when none is given; -v
// lists each picture's pieces as they arrived. The terminal's size report
// gives cells of 10x20 pixels.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Result {
  double roundEndMs = -1;     // the relay wrote the terminal's answers
  double lastPictureMs = -1;  // the last byte of the last picture arrived
  double endMs = -1;          // everything the run sent arrived
  std::size_t bytes = 0;
  std::size_t lastWhole = 0;  // bytes of the last whole picture sent, 0 when none
  std::vector<std::size_t> wholes;  // the bytes of each whole picture sent
  std::vector<std::string> trace;   // each picture as it arrived, with -v
  bool ok = false;
};

// The bytes of the last whole picture in what the run sent: from its start
// (kitty's image over all 80x25 cells, sixel's picture from the top left
// with every pixel set, text's frame from the home position) to the end of
// its string.
std::size_t LastWholeBytes(const std::string& out, const std::string& drawing, std::size_t pictureEnd) {
  const std::string start = drawing == "kitty" ? "\x1b[H\x1b_Ga=T" : drawing == "sixel" ? "\x1b[?80h\x1bP0;0;0q" : "";
  if (start.empty()) return 0;
  const std::size_t at = out.rfind(start, pictureEnd);
  if (at == std::string::npos) return 0;
  if (drawing == "sixel") return out.find("\x1b\\", at) + 2 - at;
  // kitty's picture goes in chunks, the last with m=0.
  std::size_t end = out.find("m=0;", at);
  end = end == std::string::npos ? std::string::npos : out.find("\x1b\\", end);
  return end == std::string::npos ? 0 : end + 2 - at;
}

// One picture in what the run sent: a sixel string, or a kitty image with
// all its chunks; `whole` when it is the picture over all 80x25 cells.
struct Piece {
  std::size_t from = 0, to = 0;
  bool whole = false;
};

std::vector<Piece> PiecesOf(const std::string& out, const std::string& drawing) {
  std::vector<Piece> pieces;
  const std::string open = drawing == "kitty" ? "\x1b_G" : drawing == "sixel" ? "\x1bP" : "";
  if (open.empty()) return pieces;
  for (std::size_t at = out.find(open); at != std::string::npos;) {
    Piece p{at, at, false};
    if (drawing == "sixel") {
      // A part goes as a picture of its own too, every pixel set: the whole
      // is the one of the whole 800x500.
      const std::string whole = "\x1bP0;0;0q\"1;1;800;500#";
      p.whole = out.compare(at, whole.size(), whole) == 0;
      p.to = out.find("\x1b\\", at);
    } else {
      if (out.compare(at + 3, 4, "a=d,") == 0) {  // a deletion, no picture
        at = out.find(open, at + 3);
        continue;
      }
      p.whole = out.compare(at + 3, 4, "a=T,") == 0 && out.find(",c=80,r=25", at) < out.find(';', at);
      // The chunks go on to the one marked m=0.
      const std::size_t last = out.find("m=0;", at);
      p.to = last == std::string::npos ? std::string::npos : out.find("\x1b\\", last);
    }
    if (p.to == std::string::npos) break;
    p.to += 2;
    pieces.push_back(p);
    at = out.find(open, p.to);
  }
  return pieces;
}

// Where the last picture ends in what the run sent: the pictures give way to
// the text picture left behind (kitty deletes its images, sixel clears), and
// in text the picture is everything but the resets at the end.
std::size_t LastPictureEnd(const std::string& out, const std::string& drawing) {
  std::size_t at = std::string::npos;
  if (drawing == "kitty") at = out.find("\x1b_Ga=d,", out.rfind("\x1b_Ga=T") == std::string::npos ? 0 : out.rfind("\x1b_Ga=T"));
  else if (drawing == "sixel") at = out.rfind("\x1b[?80l");
  else at = out.rfind("\x1b[0m");
  return at == std::string::npos ? out.size() : at;
}

// When the byte at `offset` arrived.
double ArrivalOf(const std::vector<std::pair<std::size_t, double>>& arrivals, std::size_t offset) {
  for (const auto& [bytes, ms] : arrivals)
    if (bytes > offset) return ms;
  return -1;
}

Result Run(const std::string& loader, const std::string& drawing, double bytesPerSecond, bool verbose) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ws.ws_xpixel = 800;
  ws.ws_ypixel = 500;
  int master = -1, slave = -1;
  Result r;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return r;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    close(master);
    close(slave);
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("KAVREN_GRAPHICS", drawing.c_str(), 1);
    execl(loader.c_str(), loader.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  pty::VirtualTerminal terminal(80, 25);
  std::string out;
  std::vector<std::pair<std::size_t, double>> arrivals;  // bytes so far, when
  // The link's capacity is not saved up while it is idle: at most a
  // fiftieth of a second's worth waits to be taken.
  const double cap = std::max(16.0, bytesPerSecond / 50.0);
  double tokens = 0;
  Clock::time_point last = start;
  const double deadlineMs = 600'000;
  for (;;) {
    const Clock::time_point now = Clock::now();
    tokens = std::min(cap, tokens + bytesPerSecond * std::chrono::duration<double>(now - last).count());
    last = now;
    if (MsSince(start) > deadlineMs) {
      kill(pid, SIGKILL);
      break;
    }
    if (tokens < 1) {
      usleep(static_cast<useconds_t>(std::max(200.0, (1 - tokens) / bytesPerSecond * 1e6)));
      continue;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, std::min<std::size_t>(sizeof buffer, static_cast<std::size_t>(tokens)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the run has ended and everything it sent is read
    tokens -= static_cast<double>(n);
    out.append(buffer, static_cast<std::size_t>(n));
    arrivals.emplace_back(out.size(), MsSince(start));
    terminal.Feed(std::string(buffer, static_cast<std::size_t>(n)));
    const std::string answers = terminal.TakeAnswers();
    if (!answers.empty()) {
      if (write(master, answers.data(), answers.size()) < 0) break;
      if (r.roundEndMs < 0) r.roundEndMs = MsSince(start);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.bytes = out.size();
  r.endMs = arrivals.empty() ? -1 : arrivals.back().second;
  const std::size_t end = LastPictureEnd(out, drawing);
  r.lastWhole = LastWholeBytes(out, drawing, end);
  for (const auto& [bytes, ms] : arrivals)
    if (bytes >= end) {
      r.lastPictureMs = ms;
      break;
    }
  for (const Piece& p : PiecesOf(out, drawing)) {
    if (p.whole) r.wholes.push_back(p.to - p.from);
    if (!verbose) continue;
    char line[160];
    std::snprintf(line, sizeof line, "  %s %7zu bytes, begun %9.1f ms, arrived %9.1f ms", p.whole ? "whole" : "part ",
                  p.to - p.from, ArrivalOf(arrivals, p.from) - r.roundEndMs, ArrivalOf(arrivals, p.to - 1) - r.roundEndMs);
    r.trace.emplace_back(line);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string loader = argc > 1 ? argv[1] : (self.parent_path() / "loader").string();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 1;
  std::vector<std::string> drawings;
  std::vector<double> rates;
  bool verbose = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-v") verbose = true;
    else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) rates.push_back(std::stod(arg));
    else drawings.push_back(arg);
  }
  if (drawings.empty()) drawings = {"text", "kitty", "sixel"};
  if (rates.empty()) rates = {960.0, 2400.0, 9600.0, 0.0};
  if (access(loader.c_str(), X_OK) != 0) {
    std::printf("skipped: %s is not built\n", loader.c_str());
    return 0;
  }
  std::printf("| drawing | link | run | last picture after the round | behind the waits | all arrived | bytes "
              "| last whole picture: bytes, transfer | whole pictures: count, least-most bytes |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const std::string& drawing : drawings)
    for (const double rate : rates)
      for (int run = 1; run <= runs; ++run) {
        const Result r = Run(loader, drawing, rate > 0 ? rate : 1e9, verbose);
        if (!r.ok) {
          std::printf("| %s | %.0f B/s | %d | the loader did not end normally |\n", drawing.c_str(), rate, run);
          continue;
        }
        const double picture = r.lastPictureMs - r.roundEndMs;
        const auto [least, most] = std::minmax_element(r.wholes.begin(), r.wholes.end());
        std::printf("| %s | %s | %d | %.1f ms | %+.1f ms | %.1f ms | %zu | %zu, %.0f ms | %zu, %zu-%zu |\n",
                    drawing.c_str(),
                    rate > 0 ? (std::to_string(static_cast<int>(rate)) + " B/s").c_str() : "unlimited", run, picture,
                    picture - 14176.0, r.endMs - r.roundEndMs, r.bytes, r.lastWhole,
                    rate > 0 ? static_cast<double>(r.lastWhole) / rate * 1000.0 : 0.0, r.wholes.size(),
                    r.wholes.empty() ? 0 : *least, r.wholes.empty() ? 0 : *most);
        for (const std::string& line : r.trace) std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      }
  return 0;
}
