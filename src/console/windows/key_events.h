// Turns the console's key events into PC keys: the virtual-key code and
// the Shift, Ctrl and Alt states into code 0 and a PC scan code for the
// function and cursor keys and for Alt with a key, the character through
// code page 437 for the rest. Read from the key codes, not the character
// alone, since consoles differ (one gives Esc with no character).
#pragma once

#include "console/keyboard.h"
#include "console/windows/system.h"

namespace console::windows {

// What one key event is: a key (pressed wRepeatCount times), Ctrl+Break,
// or nothing (a key released, a modifier, a character code page 437 lacks).
struct KeyPress {
  bool is_break = false;
  Key key;
  bool operator==(const KeyPress&) const = default;
};

KeyPress TranslateKeyEvent(const KEY_EVENT_RECORD& event);

}  // namespace console::windows
