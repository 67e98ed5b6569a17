#pragma once
// Whether the link to the terminal is behind: bytes written earlier still
// wait to be taken. A serial line's output queue and a socket's send queue
// are told by the kernel (TIOCOUTQ; for a socket SIOCOUTQ, the same request
// on Linux); a pseudo-terminal tells none, and is behind once its buffer is
// full and a write would block. Behind, a display holds its frames back
// (fade steps, marquee states) and, once the link has caught up, sends the
// picture as it is then, so a slow link shows the present a moment late
// instead of the whole past ever later.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/text_mode.h"

namespace terminal {

// How often a display holding a frame looks at the link again: a refresh.
constexpr std::int64_t kLinkLookNs = 1'000'000'000 / 70;

// The bytes written to `fd` not yet taken by the other side, as far as the
// kernel tells (0 when it does not), and whether a write would block now.
struct LinkState {
  int unsent = 0;
  bool writable = true;
  bool Behind() const { return unsent > 0 || !writable; }
};
LinkState LookAtLink(int fd);

// What the terminal has taken, as the kernel tells and as the terminal
// itself does. A pseudo-terminal (ssh, telnet, a terminal window) keeps some
// 20 KB whatever the line beyond it takes, and tells nothing of it: there a
// status report asked for (CSI 5 n) comes back only once the terminal has
// read everything sent before the question. The question goes out after
// every kAskAfterBytes of frames, so the frames on their way are at most
// that and one more; while its answer is awaited the link counts as behind.
class LinkQueue {
 public:
  static constexpr std::size_t kAskAfterBytes = 1024;
  // An answer this late is taken for a terminal that does not answer: the
  // kernel's queue alone is watched from then on.
  static constexpr std::int64_t kAnswerGiveUpNs = 30'000'000'000;

  // `asks`: the terminal answered the start-up round, so it answers this too.
  LinkQueue() = default;  // no link yet: never behind
  LinkQueue(int fd, bool asks) : fd_(fd), asks_(asks) {}

  // Whether a frame should wait now, `reports` being the terminal's status
  // reports read so far.
  bool Behind(std::uint64_t reports, std::int64_t nowNs);
  // A frame of `bytes` went out at `nowNs`: the bytes to send after it (the
  // question, only when `mayAsk`), or none.
  std::string Sent(std::size_t bytes, std::int64_t nowNs, bool mayAsk);
  // A question not answered yet: its answer must not reach the shell.
  bool Awaiting(std::uint64_t reports) const { return asks_ && asked_ > reports; }
  // The terminal was the shell's meanwhile (a stop), or is cleared: the
  // answers awaited may have gone to the shell and are no longer waited for.
  void Forget(std::uint64_t reports) { asked_ = reports; }

 private:
  int fd_ = -1;
  bool asks_ = false;
  std::size_t unasked_ = 0;   // frame bytes sent since the last question
  std::uint64_t asked_ = 0;   // questions sent
  std::int64_t askedAtNs_ = 0;
};

// The cells of the frames held back, gathered until the picture goes out.
class HeldCells {
 public:
  bool Any() const { return any_; }
  void Add(const std::vector<render::Rect>& rects);
  // The rectangles of every cell held, forgotten then.
  std::vector<render::Rect> Take();

 private:
  bool any_ = false;
  std::array<bool, render::kTextColumns * render::kTextRows> cells_{};
};

}  // namespace terminal
