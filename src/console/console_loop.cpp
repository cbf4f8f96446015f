// The console's loop, the same for every port (port.h): a port's hooks
// do the system's part.
#include "console/port.h"

namespace console::platform {

void Console::Flush(const Screen& screen) {
  hooks_->HandleEvents();
  hooks_->Show(screen);
}

void Console::Collect(Keyboard& keyboard) {
  hooks_->HandleEvents();
  hooks_->Pump(keyboard, /*readable=*/false);
}

void Console::Wait(Keyboard& keyboard, const Screen& screen) {
  // A break already pending is no news: the program keeps polling until a
  // key comes, and must sleep meanwhile.
  const bool had_break = keyboard.BreakPending();
  Flush(screen);
  hooks_->Pump(keyboard, /*readable=*/false);
  if (!keyboard.Empty() || (keyboard.BreakPending() && !had_break)) return;

  const bool input = hooks_->SleepForInput(screen);
  // Whatever woke us: a signal's work, input, or the end of an Esc's wait.
  // When input alone did, it is read without asking again; after a signal's
  // work (a stop, say) it is asked again, as someone else may have read it.
  const bool signalled = hooks_->HandleEvents();
  hooks_->Show(screen);
  hooks_->Pump(keyboard, input && !signalled);
}

void Console::Attend(Keyboard& keyboard) {
  hooks_->HandleEvents();
  if (!hooks_->IsLent()) hooks_->Pump(keyboard, /*readable=*/false);
  hooks_->WhileBusy();
}

}  // namespace console::platform
