// What the console needs of a display and keyboard: a back-end. Each
// port's console is one (port.h, platform::Console, which writes the loop
// of Collect, Wait and Attend once); tests use an in-process one. All show
// the same screen memory.
#pragma once

#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/screen.h"

namespace console {

// What a back-end shows instead of the screen while the display is smaller
// than 80 x 25 (cut to the display's width), naming the display in the
// system's words ("terminal", "console window"); keys are not acted on
// then.
inline std::string TooSmallNotice(std::string_view display) {
  return "Torvanel menu needs a " + std::string(display) + " of at least 80 x 25";
}

// Hands what one key press yields to the keyboard, `times` over while it
// has room: a break sets the keyboard's break; other keys typed while only
// the too-small notice shows (`notice_shown`) are not acted on, since the
// user cannot see what they would do. A break still counts.
inline void DeliverKey(Keyboard& keyboard, const Key& key, bool is_break, bool notice_shown, int times = 1) {
  if (is_break) {
    keyboard.SetBreak();
    return;
  }
  if (notice_shown) return;
  for (; times > 0 && !keyboard.Full(); --times) keyboard.Push(key);
}

class Backend {
 public:
  virtual ~Backend() = default;

  // The keyboard the back-end fills for the session, from its start (a
  // back-end that sets the break at once, from a signal, needs it early).
  virtual void Bind(Keyboard& /*keyboard*/) {}

  // Bring the display up to date with the screen memory. Called before
  // every wait for a key and before every operation that may block.
  virtual void Flush(const Screen& screen) = 0;

  // Move input that has already arrived into the keyboard, without waiting.
  virtual void Collect(Keyboard& keyboard) = 0;

  // Sleep until input arrives or something else happens (a signal, the
  // time-out of a lone Esc); then collect as Collect does. May return with
  // no key.
  virtual void Wait(Keyboard& keyboard, const Screen& screen) = 0;

  // The display and keyboard are lent to a child process between these two
  // calls: the cursor shows at the output position, the user's modes are in
  // force, and what the child writes stays until the program writes over it.
  virtual void Lend(const Screen& screen) = 0;
  virtual void Reclaim(const Screen& screen) = 0;

  // From Reclaim on, the display shows what the child wrote, which the
  // screen memory does not hold, until the user has answered on that page:
  // the program's next line read or key taken, or a cleared screen, after
  // which the console calls ChildPageDone. Meanwhile a change of the
  // display's size repaints nothing and clears nothing (the display keeps,
  // or reflows, the child's text), no notice takes the page's place and
  // keys count at any size: what the program writes (a prompt, its echo)
  // goes over the page as it stands. At ChildPageDone a size changed
  // meanwhile is looked at as usual: too small, the notice; large enough,
  // the whole screen drawn again.
  virtual void ChildPageDone() {}

  // Something outside keeps the program busy (a printer, a command, a long
  // file): attends to what has come meanwhile, without waiting. An ending
  // signal or a lost terminal throws ProgramEnd; input goes into the
  // keyboard (a Ctrl+Break sets its break), except while the display and
  // keyboard are lent.
  virtual void Attend(Keyboard& keyboard) { Collect(keyboard); }
};

}  // namespace console
