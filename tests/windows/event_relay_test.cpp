// The console's control handler, called directly as the system calls it
// (Wine cannot deliver Ctrl+Break): Ctrl+C is a key, Ctrl+Break the break,
// the console's close the end of the program, and none of them is the
// program's while a child has the console.
#include "console/windows/event_relay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console/keyboard.h"

namespace {

using console::Keyboard;
using console::windows::ControlRelay;

bool Signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

TEST(ControlRelay, CtrlBreakSetsTheBreakAtOnceAndWakes) {
  ControlRelay relay;
  Keyboard keyboard;
  relay.BreakInto(&keyboard);
  EXPECT_FALSE(Signalled(relay.wake_event()));
  EXPECT_TRUE(ControlRelay::Handle(CTRL_BREAK_EVENT));
  EXPECT_TRUE(keyboard.BreakPending());
  EXPECT_TRUE(Signalled(relay.wake_event()));
  const ControlRelay::Events events = relay.Take();
  EXPECT_EQ(events.end, 0);
  EXPECT_EQ(events.ctrl_c, 0);
  relay.BreakInto(nullptr);
}

TEST(ControlRelay, CtrlCIsCountedAsAKeyNotABreak) {
  ControlRelay relay;
  Keyboard keyboard;
  relay.BreakInto(&keyboard);
  EXPECT_TRUE(ControlRelay::Handle(CTRL_C_EVENT));
  EXPECT_TRUE(ControlRelay::Handle(CTRL_C_EVENT));
  EXPECT_TRUE(Signalled(relay.wake_event()));
  EXPECT_FALSE(keyboard.BreakPending());
  const ControlRelay::Events events = relay.Take();
  EXPECT_EQ(events.ctrl_c, 2);
  EXPECT_EQ(events.end, 0);
  EXPECT_EQ(relay.Take().ctrl_c, 0) << "taken once";
  relay.BreakInto(nullptr);
}

TEST(ControlRelay, WhileAChildHasTheConsoleItsKeysAreTheChilds) {
  ControlRelay relay;
  Keyboard keyboard;
  relay.BreakInto(&keyboard);
  ControlRelay::Lend();
  EXPECT_TRUE(ControlRelay::Handle(CTRL_C_EVENT)) << "handled: the program goes on";
  EXPECT_TRUE(ControlRelay::Handle(CTRL_BREAK_EVENT));
  EXPECT_FALSE(keyboard.BreakPending());
  EXPECT_EQ(relay.Take().ctrl_c, 0);
  EXPECT_FALSE(Signalled(relay.wake_event()));
  ControlRelay::Reclaim();
  EXPECT_TRUE(ControlRelay::Handle(CTRL_BREAK_EVENT));
  EXPECT_TRUE(keyboard.BreakPending());
  relay.BreakInto(nullptr);
}

TEST(ControlRelay, TheConsolesCloseEndsTheProgramOnceTheConsoleIsGivenBack) {
  for (const DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    ControlRelay relay;
    std::atomic<bool> returned{false};
    // The system calls the handler in a thread of its own, and ends the
    // process when it returns.
    std::thread system([&] {
      EXPECT_TRUE(ControlRelay::Handle(event));
      returned = true;
    });
    ASSERT_EQ(WaitForSingleObject(relay.wake_event(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(relay.Take().end, ControlRelay::EndCode(event));
    EXPECT_EQ(relay.Take().end, ControlRelay::EndCode(event)) << "the end stays";
    // The end is held back while the program gives the console back.
    Sleep(100);
    EXPECT_FALSE(returned);
    ControlRelay::GiveUp();
    system.join();
    EXPECT_TRUE(returned);
  }
}

TEST(ControlRelay, OtherEventsAreNotTheProgramsToHandle) {
  ControlRelay relay;
  EXPECT_FALSE(ControlRelay::Handle(1234));
  EXPECT_EQ(relay.Take().end, 0);
}

}  // namespace
