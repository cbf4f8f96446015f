/*
 * Plays a script of keys to the program and records the screens it shows. The builder calls append
 * steps to the last batch, and Deliver moves them to the keyboard from the position in batch_ and
 * next_. Collect and Attend draw on the current batch; Wait alone goes on to the next.
 */
#include "virtual_console.h"

namespace console {

VirtualConsole& VirtualConsole::Key(std::string key) {
  batches_.back().push_back({std::move(key)});
  return *this;
}

VirtualConsole& VirtualConsole::Keys(std::string_view chars) {
  for (char ch : chars) Key(std::string(1, ch));
  return *this;
}

VirtualConsole& VirtualConsole::Scan(int scan_code) {
  return Key(std::string{'\0', static_cast<char>(scan_code)});
}

VirtualConsole& VirtualConsole::Break() {
  batches_.back().push_back({});
  return *this;
}

VirtualConsole& VirtualConsole::Pause() {
  batches_.emplace_back();
  return *this;
}

void VirtualConsole::Flush(const Screen& screen) {
  if (frames_.empty() || frames_.back() != screen.memory()) frames_.push_back(screen.memory());
}

void VirtualConsole::Collect(Keyboard& keyboard) {
  // Poll 100000 in a row still passes and the next one throws; Wait sets the count back to zero.
  if (++polls_without_wait_ > kMaxPollsWithoutWait) throw BusyWait{};
  Deliver(keyboard);
}

void VirtualConsole::Attend(Keyboard& keyboard) { Deliver(keyboard); }

void VirtualConsole::Deliver(Keyboard& keyboard) {
  const std::vector<Step>& steps = batches_[batch_];
  while (next_ < steps.size() && !keyboard.Full()) {
    const Step& step = steps[next_++];
    if (step.key.empty()) {
      keyboard.SetBreak();
    } else {
      keyboard.Push(step.key);
    }
  }
}

void VirtualConsole::Wait(Keyboard& keyboard, const Screen& screen) {
  polls_without_wait_ = 0;
  waits_.push_back(screen.memory());
  // A full keyboard can leave steps of this batch behind, and they go out before the next batch is
  // opened.
  if (next_ >= batches_[batch_].size()) {
    if (batch_ + 1 >= batches_.size()) throw ScriptEnd{};
    ++batch_;
    next_ = 0;
  }
  Deliver(keyboard);
}

void VirtualConsole::Lend(const Screen&) { ++lends_; }
void VirtualConsole::Reclaim(const Screen&) {}

std::size_t VirtualConsole::keys_left() const {
  // With batches of 3 and 2 steps and next_ at 1, this gives 2 + 2 = 4.
  std::size_t left = batches_[batch_].size() - next_;
  for (std::size_t b = batch_ + 1; b < batches_.size(); ++b) left += batches_[b].size();
  return left;
}

}  // namespace console
