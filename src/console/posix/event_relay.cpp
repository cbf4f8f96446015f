#include "console/posix/event_relay.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "console/failure.h"
#include "console/posix/terminal_modes.h"

namespace console::posix {

namespace {

// ---- The table ----

enum class Kind { kRecord, kCrash, kIgnore };

struct Handled {
  int signal;
  Kind kind;
};

constexpr Handled kTable[] = {
    {SIGINT, Kind::kRecord},
    {SIGQUIT, Kind::kRecord},
    {SIGTERM, Kind::kRecord},
    {SIGHUP, Kind::kRecord},
    {SIGWINCH, Kind::kRecord},
    {SIGCONT, Kind::kRecord},
    {SIGTSTP, Kind::kRecord},
    {SIGCHLD, Kind::kRecord},
    {SIGSEGV, Kind::kCrash},
    {SIGBUS, Kind::kCrash},
    {SIGFPE, Kind::kCrash},
    {SIGILL, Kind::kCrash},
    {SIGABRT, Kind::kCrash},
    // A reader that has gone makes a write fail, not end the program.
    {SIGPIPE, Kind::kIgnore},
};

// ---- What the handlers share with the main flow ----

volatile std::sig_atomic_t g_end = 0;  // SIGTERM or SIGHUP
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_stopped = 0;
volatile std::sig_atomic_t g_lent = 0;
volatile std::sig_atomic_t g_child = 0;  // the lent child's process group
volatile std::sig_atomic_t g_woken = 0;
int g_wake_write = -1;
std::atomic<Keyboard*> g_keyboard{nullptr};
static_assert(std::atomic<Keyboard*>::is_always_lock_free);

// What the crash handler writes: two buffers, the main flow fills the one
// not in use and then switches.
constexpr std::size_t kRestoreMax = 128;
char g_restore[2][kRestoreMax];
std::size_t g_restore_length[2];
std::atomic<int> g_restore_current{0};
volatile std::sig_atomic_t g_restore_in_force = 0;
int g_crash_modes_fd = -1;
int g_crash_write_fd = -1;
termios g_crash_modes;

struct sigaction g_old[std::size(kTable)];
int g_wake[2] = {-1, -1};
bool g_installed = false;

void OnSignal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGINT:
    case SIGQUIT:
      if (!g_lent) {
        if (Keyboard* keyboard = g_keyboard.load()) keyboard->SetBreak();
      }
      break;
    case SIGTSTP:
      if (!g_lent) g_stopped = 1;
      break;
    case SIGCONT:
      if (!g_lent) g_continued = 1;
      break;
    case SIGWINCH: g_resized = 1; break;
    case SIGCHLD: break;  // only wakes whoever waits for a child
    default:
      g_end = signal;
      // The command that has the terminal is told to end too, with
      // everything it started.
      if (g_lent && g_child > 0) kill(-static_cast<pid_t>(g_child), signal);
      break;
  }
  g_woken = 1;
  if (g_wake_write >= 0) {
    const char byte = 0;
    ssize_t ignored = write(g_wake_write, &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void OnCrash(int signal) {
  if (g_restore_in_force && g_crash_modes_fd >= 0) {
    const int current = g_restore_current.load();
    ssize_t ignored = write(g_crash_write_fd, g_restore[current], g_restore_length[current]);
    (void)ignored;
    SetModes(g_crash_modes_fd, g_crash_modes);
  }
  // SA_RESETHAND has put the default action back.
  raise(signal);
}

struct sigaction ActionFor(Kind kind) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  switch (kind) {
    case Kind::kRecord:
      action.sa_handler = OnSignal;
      for (const Handled& h : kTable) {
        if (h.kind == Kind::kRecord) sigaddset(&action.sa_mask, h.signal);
      }
      action.sa_flags = SA_RESTART;
      break;
    case Kind::kCrash:
      action.sa_handler = OnCrash;
      action.sa_flags = SA_RESETHAND | SA_NODEFER;
      break;
    case Kind::kIgnore: action.sa_handler = SIG_IGN; break;
  }
  return action;
}

}  // namespace

SignalRelay::SignalRelay() {
  if (g_installed) std::abort();  // one relay at a time
  g_installed = true;
  for (volatile std::sig_atomic_t* flag :
       {&g_end, &g_resized, &g_continued, &g_stopped, &g_lent, &g_child, &g_woken}) {
    *flag = 0;
  }
  g_restore_in_force = 0;
  g_keyboard.store(nullptr);
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  g_wake_write = g_wake[1];
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    const struct sigaction action = ActionFor(kTable[i].kind);
    if (sigaction(kTable[i].signal, &action, &g_old[i]) != 0) {
      // Without its handlers the program could neither end cleanly nor
      // give the terminal back: those installed so far are taken back.
      const int error = errno;
      const int failed = kTable[i].signal;
      while (i-- > 0) sigaction(kTable[i].signal, &g_old[i], nullptr);
      for (int& fd : g_wake) {
        if (fd >= 0) close(fd);
        fd = -1;
      }
      g_wake_write = -1;
      g_installed = false;
      FailWithError("signal handling: " + std::string(strsignal(failed)), error);
    }
  }
}

SignalRelay::~SignalRelay() {
  // sigaction fails only for a signal that cannot be handled, which none of
  // the table's is; each is still put back whatever another's result.
  for (std::size_t i = 0; i < std::size(kTable); ++i) sigaction(kTable[i].signal, &g_old[i], nullptr);
  g_keyboard.store(nullptr);
  g_wake_write = -1;
  g_restore_in_force = 0;
  g_crash_modes_fd = -1;
  g_crash_write_fd = -1;
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_installed = false;
}

int SignalRelay::wake_fd() const { return g_wake[0]; }

bool SignalRelay::Woken() const { return g_woken != 0; }

int SignalRelay::EndPending() const { return g_end; }

SignalRelay::Events SignalRelay::Take(bool keep_resize) {
  Events events;
  events.end = g_end;  // an end stays: every look after it sees it
  if (!g_woken) return events;
  g_woken = 0;
  char drain[64];
  while (g_wake[0] >= 0 && read(g_wake[0], drain, sizeof drain) > 0) {
  }
  events.stopped = g_stopped != 0;
  events.continued = g_continued != 0;
  g_stopped = 0;
  g_continued = 0;
  if (!keep_resize) {
    events.resized = g_resized != 0;
    g_resized = 0;
  } else if (g_resized) {
    g_woken = 1;  // still to be taken
  }
  return events;
}

void SignalRelay::BreakInto(Keyboard* keyboard) { g_keyboard.store(keyboard); }

void SignalRelay::Lend() {
  g_child = 0;
  g_lent = 1;
}

void SignalRelay::Reclaim() {
  g_lent = 0;
  g_child = 0;
  g_continued = 0;  // a stop and continue of the child is not ours
}

void SignalRelay::SetChild(pid_t child) {
  g_child = child;
  // An end that came while the child was being started.
  if (g_end != 0 && child > 0) kill(-child, static_cast<int>(g_end));
}

void SignalRelay::SetCrashTerminal(int modes_fd, int write_fd, const termios& modes) {
  g_crash_modes = modes;
  g_crash_write_fd = write_fd;
  g_crash_modes_fd = modes_fd;
}

void SignalRelay::SetCrashRestore(std::string_view text, bool in_force) {
  g_restore_in_force = 0;
  if (!text.empty() && text.size() <= kRestoreMax) {
    const int next = 1 - g_restore_current.load();
    std::memcpy(g_restore[next], text.data(), text.size());
    g_restore_length[next] = text.size();
    g_restore_current.store(next);
  }
  g_restore_in_force = in_force ? 1 : 0;
}

void SignalRelay::StopJob(int signal) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours;
  if (sigaction(signal, &dfl, &ours) != 0) return;
  // Delivered to this process before kill returns: it stops here until
  // continued. (Never SIGSTOP, which the system does not discard for an
  // orphaned group: nothing could continue the program then.)
  kill(0, signal);
  sigaction(signal, &ours, nullptr);
}

void SignalRelay::RaiseDefault(int signal) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
}

void SignalRelay::ResetForChild() {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace console::posix
