// Terminal descriptions of the tests' own, compiled by the system's tic
// into a directory of their own, which TERMINFO names while a
// TerminfoFixture lives (the system's descriptions are still found). Their
// names begin "torvanel-test-":
//   rgb, direct, tc      24-bit colour by the RGB flag, by 16,777,216
//                        colours, by tmux's Tc flag (256 colours each)
//   keys                 st's editing keys as it sends them in its numeric
//                        keypad mode, and keypad modes of its own
//   one-byte             Delete listed as the byte 127, Backspace's, and
//                        F1 as ESC P, DCS's introducer (a VT52's)
//   text                 keypad modes with text and a line end after their
//                        sequences (smkx) or between them (rmkx)
//   no-bce               the erases, inserts and deletes of characters,
//                        but no bce: it erases in its own colours
#pragma once

#include <string>

#include "test_support.h"

namespace testing_support {

class TerminfoFixture {
 public:
  TerminfoFixture();
  ~TerminfoFixture();
  TerminfoFixture(const TerminfoFixture&) = delete;
  TerminfoFixture& operator=(const TerminfoFixture&) = delete;

  // The keypad modes of torvanel-test-keys.
  static constexpr char kKeypadOn[] = "\x1b[?66h\x1b=";
  static constexpr char kKeypadOff[] = "\x1b[?66l\x1b>";

 private:
  std::string dir_;
  ScopedEnv terminfo_;
};

}  // namespace testing_support
