#include "console/windows/event_relay.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace console::windows {

namespace {

// The state the handler reaches from its own thread. The events are made
// once and live as long as the process, so that a handler still running
// when a relay goes never finds one closed.
struct Shared {
  SRWLOCK lock = SRWLOCK_INIT;  // guards keyboard
  Keyboard* keyboard = nullptr;
  std::atomic<bool> installed{false};
  std::atomic<bool> lent{false};
  std::atomic<int> ctrl_c{0};
  std::atomic<int> end{0};
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);     // auto-reset
  HANDLE given_up = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual-reset
  // What a crash puts back; written by the main flow only while not in
  // force.
  ControlRelay::ConsoleModes crash_modes;
  std::atomic<bool> crash_in_force{false};
  LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
  void (*previous_abort)(int) = SIG_DFL;
};

Shared& State() {
  static Shared* shared = new Shared;  // never destroyed: the handler may outlive main
  return *shared;
}

void RestoreAfterCrash() {
  Shared& s = State();
  if (s.crash_in_force.exchange(false)) ControlRelay::Restore(s.crash_modes);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  RestoreAfterCrash();
  Shared& s = State();
  return s.previous_filter != nullptr ? s.previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int signal) {
  RestoreAfterCrash();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

ControlRelay::ControlRelay() {
  Shared& s = State();
  if (s.installed.exchange(true)) {
    std::fputs("torvanel: a second control relay\n", stderr);
    std::abort();
  }
  s.ctrl_c = 0;
  s.end = 0;
  s.lent = false;
  ResetEvent(s.given_up);
  ResetEvent(s.wake);
  s.crash_in_force = false;
  s.previous_filter = SetUnhandledExceptionFilter(OnUnhandledException);
  s.previous_abort = std::signal(SIGABRT, OnAbort);
  SetConsoleCtrlHandler(&ControlRelay::Handle, TRUE);
}

ControlRelay::~ControlRelay() {
  Shared& s = State();
  SetConsoleCtrlHandler(&ControlRelay::Handle, FALSE);
  s.crash_in_force = false;
  SetUnhandledExceptionFilter(s.previous_filter);
  std::signal(SIGABRT, s.previous_abort);
  BreakInto(nullptr);
  SetEvent(s.given_up);
  s.installed = false;
}

HANDLE ControlRelay::wake_event() const { return State().wake; }

ControlRelay::Events ControlRelay::Take() {
  Shared& s = State();
  return Events{s.end.load(), s.ctrl_c.exchange(0)};
}

void ControlRelay::BreakInto(Keyboard* keyboard) {
  Shared& s = State();
  AcquireSRWLockExclusive(&s.lock);
  s.keyboard = keyboard;
  ReleaseSRWLockExclusive(&s.lock);
}

void ControlRelay::Lend() { State().lent = true; }
void ControlRelay::Reclaim() { State().lent = false; }

void ControlRelay::GiveUp() { SetEvent(State().given_up); }

BOOL WINAPI ControlRelay::Handle(DWORD event) {
  Shared& s = State();
  switch (event) {
    case CTRL_C_EVENT:
      if (!s.lent) {
        ++s.ctrl_c;
        SetEvent(s.wake);
      }
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (!s.lent) {
        AcquireSRWLockShared(&s.lock);
        if (s.keyboard != nullptr) s.keyboard->SetBreak();
        ReleaseSRWLockShared(&s.lock);
        SetEvent(s.wake);
      }
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      int none = 0;
      s.end.compare_exchange_strong(none, EndCode(event));
      SetEvent(s.wake);
      // The system ends the process when this returns: not before the
      // program has given the console back.
      WaitForSingleObject(s.given_up, kEndGrace);
      return TRUE;
    }
    default: return FALSE;
  }
}

void ControlRelay::SetCrashRestore(const ConsoleModes& modes, bool in_force) {
  Shared& s = State();
  s.crash_in_force = false;
  s.crash_modes = modes;
  s.crash_in_force = in_force;
}

void ControlRelay::Restore(const ConsoleModes& modes) {
  SetConsoleMode(modes.in, modes.in_mode);
  SetConsoleMode(modes.out, modes.out_mode);
  if (modes.in_code_page != 0) SetConsoleCP(modes.in_code_page);
  if (modes.out_code_page != 0) SetConsoleOutputCP(modes.out_code_page);
  if (modes.cursor.dwSize != 0) SetConsoleCursorInfo(modes.out, &modes.cursor);
}

void ControlRelay::EndAsByControl() {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace console::windows
