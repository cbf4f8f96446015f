// A back-end with no display, whose keyboard holds keys typed ahead: for
// running the program's own readers where nobody watches (torvanel-pix
// check-disk runs the item viewer on a disk, answered N). Nothing is
// shown, there is no display to lend a child, and a wait with no key left
// to give fails.
#pragma once

#include <string>
#include <string_view>

#include "console/backend.h"

namespace console {

class Headless : public Backend {
 public:
  // `keys`: one ordinary key per character, in the order they are read.
  explicit Headless(std::string_view keys) : keys_(keys) {}

  void Flush(const Screen&) override {}
  void Collect(Keyboard& keyboard) override;
  void Wait(Keyboard& keyboard, const Screen& screen) override;
  void Lend(const Screen&) override {}
  void Reclaim(const Screen&) override {}

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

}  // namespace console
