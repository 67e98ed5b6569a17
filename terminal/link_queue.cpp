/*
 * Judges whether output to a terminal is backing up, and collects screen cells until Take returns
 * them as rectangles. Sent counts bytes and now and then returns a status query to write; Behind
 * compares the queries made with the caller's count of reports, then falls back on the
 * descriptor's own state.
 */
#include "terminal/link_queue.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>

namespace terminal {

LinkState LookAtLink(int fd) {
  LinkState s;
  int queued = 0;
  if (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) s.unsent = queued;
  pollfd p{fd, POLLOUT, 0};
  s.writable = ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
  // A hung-up terminal is no slow link: the next write finds it gone.
  if (p.revents & (POLLHUP | POLLERR)) s = LinkState{};
  return s;
}

bool LinkQueue::Behind(std::uint64_t reports, std::int64_t nowNs) {
  if (fd_ < 0) return false;
  if (asks_ && asked_ > reports) {
    if (nowNs - askedAtNs_ < kAnswerGiveUpNs) return true;
    // Gives up asking, so a terminal that never answers cannot keep Behind true for good.
    asks_ = false;
  }
  return LookAtLink(fd_).Behind();
}

std::string LinkQueue::Sent(std::size_t bytes, std::int64_t nowNs, bool mayAsk) {
  unasked_ += bytes;
  if (!asks_ || !mayAsk || unasked_ < kAskAfterBytes) return {};
  unasked_ = 0;
  ++asked_;
  askedAtNs_ = nowNs;
  return "\x1b[5n";
}

void HeldCells::Add(const std::vector<render::Rect>& rects) {
  for (const render::Rect& r : rects) {
    // Clipping keeps the index inside cells_: x = -2 with width 5 marks columns 0 to 2.
    const int c0 = std::clamp(r.x, 0, render::kTextColumns), c1 = std::clamp(r.x + r.width, 0, render::kTextColumns);
    const int r0 = std::clamp(r.y, 0, render::kTextRows), r1 = std::clamp(r.y + r.height, 0, render::kTextRows);
    for (int row = r0; row < r1; ++row)
      for (int column = c0; column < c1; ++column) cells_[row * render::kTextColumns + column] = true;
    any_ = any_ || (c1 > c0 && r1 > r0);
  }
}

std::vector<render::Rect> HeldCells::Take() {
  std::vector<render::Rect> rects = render::RectsOf(cells_);
  cells_.fill(false);
  any_ = false;
  return rects;
}

}  // namespace terminal
