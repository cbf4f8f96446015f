/*
 * Hands out stored keys in order, with next_ marking the first one a full keyboard left for a
 * later call.
 */
#include "console/headless.h"

#include "console/failure.h"

namespace console {

void Headless::Collect(Keyboard& keyboard) {
  for (; next_ < keys_.size() && !keyboard.Full(); ++next_) keyboard.Push(std::string(1, keys_[next_]));
}

void Headless::Wait(Keyboard& keyboard, const Screen&) {
  if (next_ >= keys_.size()) Fail("a key was waited for, and none was left to give");
  Collect(keyboard);
}

}  // namespace console
