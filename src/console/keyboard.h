// Keys typed ahead, in order, and the Ctrl+Break flag. Back-ends fill it;
// the console's key operations take from it.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <string>

namespace console {

// What one key read yields: "" when no key waits, one character for an
// ordinary key, or code 0 and the PC scan code for a function or cursor key.
using Key = std::string;

class Keyboard {
 public:
  // Keys beyond this wait in the back-end's own input (the terminal's
  // buffer), so a flood of input never grows memory.
  static constexpr std::size_t kCapacity = 256;

  Keyboard() = default;
  // A copy takes the keys and the break as they stand.
  Keyboard(const Keyboard& other) : keys_(other.keys_), break_(other.break_.load()) {}
  Keyboard& operator=(const Keyboard& other) {
    keys_ = other.keys_;
    break_ = other.break_.load();
    return *this;
  }

  bool Full() const { return keys_.size() >= kCapacity; }
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  void Push(Key key) {
    if (!Full() && !key.empty()) keys_.push_back(std::move(key));
  }
  Key Take() {
    if (keys_.empty()) return {};
    Key key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  void Clear() { keys_.clear(); }

  // Safe to call from a signal handler or from another thread (a console's
  // control handler runs in one of its own).
  void SetBreak() { break_ = true; }
  bool BreakPending() const { return break_; }

 private:
  std::deque<Key> keys_;
  static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
  std::atomic<bool> break_{false};
};

}  // namespace console
