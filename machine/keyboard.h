#pragma once
// The BIOS keyboard buffer as the console sees it: a queue of key codes in the
// order typed. An extended key (cursor keys, function keys) is a 0 followed by
// its scan code, as getch returns it.
#include <cstdint>
#include <deque>
#include <initializer_list>

namespace machine {

class Keyboard {
 public:
  void Push(std::uint8_t code) { queue_.push_back(code); }
  void Push(std::initializer_list<std::uint8_t> codes) { queue_.insert(queue_.end(), codes); }
  void PushExtended(std::uint8_t scan) { Push({0, scan}); }
  bool Empty() const { return queue_.empty(); }
  std::size_t Size() const { return queue_.size(); }
  std::uint8_t Pop() {
    const std::uint8_t c = queue_.front();
    queue_.pop_front();
    return c;
  }

 private:
  std::deque<std::uint8_t> queue_;
};

}  // namespace machine
