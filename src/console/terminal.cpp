#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "console/attention.h"
#include "console/failure.h"
#include "console/input_decoder.h"
#include "console/renderer.h"

namespace console {

namespace {

// ---- What the signal handlers share with the main flow ----
//
// The handlers only record what happened and wake the poll through a pipe;
// the work is done in Flush, Collect and Wait. The crash handler is the
// exception: it gives the terminal back before the program dies.

volatile std::sig_atomic_t g_end_signal = 0;  // SIGTERM or SIGHUP
volatile std::sig_atomic_t g_break = 0;       // SIGINT or SIGQUIT
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_lent = 0;     // a child has the terminal
volatile std::sig_atomic_t g_child = 0;    // its process id, once started
volatile std::sig_atomic_t g_raw = 0;      // our modes are in force
volatile std::sig_atomic_t g_signalled = 0;  // a byte may wait in the pipe
int g_wake_fd = -1;                        // the pipe's write end
int g_in_fd = -1;
int g_out_fd = -1;
termios g_saved_modes;

std::atomic<Keyboard*> g_keyboard{nullptr};
static_assert(std::atomic<Keyboard*>::is_always_lock_free);

// What the crash handler writes: two buffers, the main flow fills the one
// not in use and then switches.
constexpr std::size_t kRestoreMax = 96;
char g_restore[2][kRestoreMax];
std::size_t g_restore_length[2];
std::atomic<int> g_restore_current{0};

constexpr int kRecordedSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGTSTP, SIGCHLD};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

constexpr char kNotice[] = "Torvanel menu needs a terminal of at least 80 x 25";

// The most reads of the terminal's input in one go.
constexpr int kMaxReadsAtOnce = 16;

void OnSignal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGINT:
    case SIGQUIT:
      // While a child runs these are the child's.
      if (!g_lent) {
        g_break = 1;
        if (Keyboard* keyboard = g_keyboard.load()) keyboard->SetBreak();
      }
      break;
    case SIGTSTP:
      if (!g_lent) g_stop = 1;
      break;
    case SIGCONT:
      if (!g_lent) g_continued = 1;
      break;
    case SIGWINCH:
      g_resized = 1;
      break;
    case SIGCHLD:
      break;  // only wakes whoever waits for a child
    default:
      g_end_signal = signal;
      // The command that has the terminal is told to end too, with
      // everything it started (its process group).
      if (g_lent && g_child > 0) kill(-static_cast<pid_t>(g_child), signal);
      break;
  }
  g_signalled = 1;
  if (g_wake_fd >= 0) {
    const char byte = 0;
    ssize_t ignored = write(g_wake_fd, &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void OnCrash(int signal) {
  if (g_raw) {
    const int current = g_restore_current.load();
    ssize_t ignored = write(g_out_fd, g_restore[current], g_restore_length[current]);
    (void)ignored;
    tcsetattr(g_in_fd, TCSANOW, &g_saved_modes);
  }
  // SA_RESETHAND has put the default action back.
  raise(signal);
}

// What a child may have left the terminal in, set back: the alternate
// screen first (leaving it restores what the child had saved there), the
// scroll region and origin mode (both move the cursor home), insert mode,
// the character sets, then the modes of cursor keys, reverse video, mouse
// and focus reports, bracketed paste and synchronized output, and the
// keypad.
#define TORVANEL_RESET_MODES \
  "\x1b[4l\x1b(B\x0f\x1b[?1;5;1000;1002;1003;1004;1005;1006;1015;2004;2026l\x1b>"
constexpr char kResetSequence[] = "\x1b[?1049l\x1b[r\x1b[?6l" TORVANEL_RESET_MODES;
// The same for a child that still has the terminal when the program ends,
// keeping the cursor where the child left it: the scroll region is reset
// between a save and a restore of the cursor (which brings back the
// child's origin mode, of no effect once the region is the whole screen).
constexpr char kResetKeepingCursor[] =
    "\x1b[?1049l\x1b" "7\x1b[?6l\x1b[r\x1b" "8" TORVANEL_RESET_MODES;
#undef TORVANEL_RESET_MODES

// Gives the terminal back as the user had it: colours reset, auto-wrap and
// the cursor on, the cursor at the program's output position.
std::string RestoreSequence(int row, int column) {
  std::string s = "\x1b[0m\x1b[?2026l\x1b[r\x1b[?7h\x1b[";
  AppendNumber(s, row);
  s += ';';
  AppendNumber(s, column);
  s += "H\x1b[?25h";
  return s;
}

// The program's own modes: auto-wrap off, the cursor hidden, the colours
// reset; at the start also the scroll region, insert mode and the character
// sets that its output relies on.
constexpr char kTakeSequence[] = "\x1b[?7l\x1b[?25l\x1b[0m";
constexpr char kStartSequence[] = "\x1b[r\x1b[4l\x1b(B\x0f\x1b[?6l\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";

bool TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

bool BigEnough(int rows, int columns) { return rows >= Screen::kRows && columns >= Screen::kColumns; }

}  // namespace

struct Terminal::Impl {
  int in = 0;
  int out = 1;
  termios saved{};
  termios raw{};
  bool closed = false;
  bool gone = false;       // the terminal hung up
  bool too_small = false;  // showing the notice instead of the screen
  bool lent = false;       // a child has the terminal
  bool gave_foreground = false;  // ... and is its foreground process group
  int wake[2] = {-1, -1};
  struct sigaction old_recorded[std::size(kRecordedSignals)];
  struct sigaction old_crash[std::size(kCrashSignals)];
  struct sigaction old_pipe;
  Renderer renderer;
  InputDecoder decoder;
  int cursor_row = 1;
  int cursor_column = 1;

  Impl(bool truecolor, std::chrono::milliseconds esc_wait) : renderer(truecolor), decoder(esc_wait) {}

  // One write for the whole text, repeated only for what a partial write
  // left. False when the terminal is gone.
  bool WriteAll(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = write(out, text.data(), text.size());
      if (n > 0) {
        text.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{out, POLLOUT, 0};
        poll(&p, 1, -1);
      } else {
        gone = true;
        return false;
      }
    }
    return true;
  }

  [[noreturn]] void Hangup() {
    gone = true;
    throw ProgramEnd{0, SIGHUP, {}};
  }

  void Write(std::string_view text) {
    if (!WriteAll(text)) Hangup();
  }

  void SetRestore(int row, int column) {
    cursor_row = row;
    cursor_column = column;
    const std::string text = RestoreSequence(row, column);
    const int next = 1 - g_restore_current.load();
    std::memcpy(g_restore[next], text.data(), text.size());
    g_restore_length[next] = text.size();
    g_restore_current.store(next);
  }

  void TakeModes() {
    tcsetattr(in, TCSANOW, &raw);
    g_raw = 1;
  }

  void GiveModes() {
    g_raw = 0;
    tcsetattr(in, TCSANOW, &saved);
  }

  // Gives the terminal to the user (or a child) as they had it.
  void Release() {
    if (!gone) WriteAll(RestoreSequence(cursor_row, cursor_column));
    GiveModes();
  }

  // Gives the terminal's foreground back to our process group after a
  // child had it (SIGTTOU held off, as we are in the background until then).
  void TakeForeground() {
    if (!gave_foreground) return;
    gave_foreground = false;
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(in, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }

  // While lent the terminal is not read, but its going away still counts.
  void CheckHangup() {
    pollfd p{in, 0, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) Hangup();
  }

  // The terminal's size may have changed: too small shows the notice, large
  // enough gets a full repaint.
  void CheckSize() {
    int rows = 0, columns = 0;
    if (!TerminalSize(out, rows, columns)) return;
    renderer.Invalidate();
    too_small = !BigEnough(rows, columns);
    if (too_small) {
      std::string notice = "\x1b[0m\x1b[H\x1b[2J";
      notice.append(kNotice, std::min<std::size_t>(sizeof kNotice - 1, static_cast<std::size_t>(columns)));
      WriteAll(notice);
    }
  }

  void Suspend() {
    Release();
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction ours;
    sigaction(SIGTSTP, &dfl, &ours);
    raise(SIGTSTP);  // stops here until continued
    sigaction(SIGTSTP, &ours, nullptr);
    Retake();
  }

  void Retake() {
    TakeModes();
    WriteAll(kTakeSequence);
    CheckSize();
  }

  // The work of the signals recorded since last time. True when a
  // handler had run.
  bool HandleEvents() {
    // The pipe is read only when a handler has run since: most calls find
    // nothing to do and cost no system call.
    const bool signalled = g_signalled != 0;
    if (signalled) {
      g_signalled = 0;
      char drain[64];
      while (read(wake[0], drain, sizeof drain) > 0) {
      }
    }
    if (g_end_signal != 0) throw ProgramEnd{0, static_cast<int>(g_end_signal), {}};
    if (g_stop) {
      g_stop = 0;
      Suspend();
    }
    if (g_continued) {
      g_continued = 0;
      Retake();
    }
    // While lent the size is the child's business; it is looked at on the
    // way back.
    if (g_resized && !lent) {
      g_resized = 0;
      CheckSize();
    }
    if (gone) Hangup();
    return signalled;
  }

  void Paint(const Screen& screen) {
    if (too_small) return;
    const std::string frame = renderer.Frame(screen);
    if (frame.empty()) return;
    Write(frame);
    SetRestore(screen.row(), screen.column());
  }

  // Keys typed while only the too-small notice shows are not acted on:
  // the user cannot see what they would do. A break still counts.
  void Deliver(Keyboard& keyboard) {
    InputDecoder::Event event;
    while (!keyboard.Full() && decoder.Next(event)) {
      if (event.is_break) {
        keyboard.SetBreak();
      } else if (!too_small) {
        keyboard.Push(std::move(event.key));
      }
    }
  }

  // Moves input that is there into the keyboard, reading the terminal only
  // while the keyboard has room for what is read. `readable`: a poll has
  // just said that input waits. The terminal is read again only once half
  // the keyboard is free, not for every key taken: under a stream of input
  // (a paste) each read then brings many keys instead of one.
  void Pump(Keyboard& keyboard, bool readable = false) {
    if (g_break) {
      g_break = 0;
      keyboard.SetBreak();
    }
    decoder.Expire(InputDecoder::Clock::now());
    Deliver(keyboard);
    // A bounded number of reads, so that input that makes no keys (a
    // terminal's endless string, keys dropped while too small) still lets
    // the caller attend to signals between them.
    for (int reads = 0; reads < kMaxReadsAtOnce && keyboard.Size() <= Keyboard::kCapacity / 2 &&
                        !decoder.HasEvents();
         ++reads) {
      if (!readable) {
        pollfd p{in, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || p.revents == 0) return;
      }
      readable = false;
      char buffer[Keyboard::kCapacity];
      const std::size_t room = Keyboard::kCapacity - keyboard.Size();
      const ssize_t n = read(in, buffer, room);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) Hangup();
      if (n < 0) return;
      decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), InputDecoder::Clock::now());
      Deliver(keyboard);
      // A read that did not fill the room took all there was.
      if (static_cast<std::size_t>(n) < room) return;
    }
  }
};

bool Terminal::Usable(std::string* problem) {
  const auto fail = [&](const std::string& why) {
    if (problem != nullptr) *problem = why;
    return false;
  };
  constexpr char kRunInWindow[] = "; run it in a terminal, not redirected";
  if (!isatty(0)) return fail(std::string("standard input is not a terminal") + kRunInWindow);
  if (!isatty(1)) return fail(std::string("standard output is not a terminal") + kRunInWindow);
  // A terminal that says it is dumb cannot place the cursor or clear the
  // screen, and the screen would be a scroll of stray sequences. An unset
  // TERM says nothing of the kind (only that the environment was emptied,
  // as env -i does), and every terminal emulator understands the few ANSI
  // sequences written here, so it is no reason to refuse.
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) {
    return fail("TERM=dumb cannot place the cursor; run it in a terminal window");
  }
  int rows = 0, columns = 0;
  if (!TerminalSize(1, rows, columns)) return fail("cannot tell the size of the terminal");
  if (rows == 0 && columns == 0) {
    // A serial line or a bare pseudo-terminal: no size was ever set.
    return fail("the terminal has no size; set one with 'stty rows 25 cols 80'");
  }
  if (!BigEnough(rows, columns)) {
    std::string why = "the terminal is ";
    AppendNumber(why, columns);
    why += " x ";
    AppendNumber(why, rows);
    why += "; resize the window to at least 80 x 25";
    return fail(why);
  }
  return true;
}

Terminal::Terminal() : Terminal(0, 1) {}

Terminal::Terminal(int in_fd, int out_fd) {
  const char* colorterm = std::getenv("COLORTERM");
  const bool truecolor = colorterm != nullptr &&
                         (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
  // Over a remote link the bytes of one key may arrive further apart.
  const auto esc_wait = std::chrono::milliseconds(std::getenv("SSH_CONNECTION") != nullptr ? 100 : 30);
  impl_ = new Impl(truecolor, esc_wait);
  Impl& t = *impl_;
  t.in = in_fd;
  t.out = out_fd;

  if (tcgetattr(t.in, &t.saved) != 0) {
    const int error = errno;
    delete impl_;
    impl_ = nullptr;
    FailWithError("terminal", error);
  }
  t.raw = t.saved;
  t.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                          IXOFF | IXANY);
  t.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.raw.c_cflag |= CS8;
  t.raw.c_cc[VMIN] = 1;
  t.raw.c_cc[VTIME] = 0;

  if (pipe2(t.wake, O_CLOEXEC | O_NONBLOCK) != 0) t.wake[0] = t.wake[1] = -1;

  g_in_fd = t.in;
  g_out_fd = t.out;
  g_saved_modes = t.saved;
  g_end_signal = 0;
  g_break = 0;
  g_resized = 0;
  g_continued = 0;
  g_stop = 0;
  g_lent = 0;
  g_signalled = 0;
  g_wake_fd = t.wake[1];
  SetAttention({t.wake[0], t.in});
  t.SetRestore(1, 1);

  struct sigaction recorder = {};
  recorder.sa_handler = OnSignal;
  sigemptyset(&recorder.sa_mask);
  for (int s : kRecordedSignals) sigaddset(&recorder.sa_mask, s);
  recorder.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kRecordedSignals); ++i) {
    sigaction(kRecordedSignals[i], &recorder, &t.old_recorded[i]);
  }
  struct sigaction crash = {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &crash, &t.old_crash[i]);
  }
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &t.old_pipe);

  t.TakeModes();
  t.WriteAll(kStartSequence);
  t.renderer.Cleared();
  int rows = 0, columns = 0;
  if (TerminalSize(t.out, rows, columns) && !BigEnough(rows, columns)) t.CheckSize();
}

Terminal::~Terminal() {
  if (impl_ == nullptr) return;
  if (!impl_->closed) Close(nullptr);
  delete impl_;
}

void Terminal::Close(const Screen& screen) { Close(&screen); }

void Terminal::Close(const Screen* screen) {
  Impl& t = *impl_;
  if (t.closed) return;
  t.closed = true;
  if (screen != nullptr && !t.gone && !t.too_small && !t.lent) {
    try {
      // The screen as the program left it.
      const std::string frame = t.renderer.Frame(*screen);
      if (t.WriteAll(frame)) t.SetRestore(screen->row(), screen->column());
    } catch (...) {
    }
  }
  if (t.lent) {
    // The end came while a child had the terminal: what it left is set
    // back, and the cursor stays where it left it.
    t.TakeForeground();
    if (!t.gone) {
      std::string restore = kResetKeepingCursor;
      restore += "\x1b[0m\x1b[?7h\x1b[?25h";
      t.WriteAll(restore);
    }
    t.GiveModes();
  } else {
    if (screen != nullptr) {
      t.cursor_row = screen->row();
      t.cursor_column = screen->column();
    }
    t.Release();
  }
  g_lent = 0;
  g_child = 0;
  g_keyboard.store(nullptr);
  SetAttention({});
  g_wake_fd = -1;
  for (std::size_t i = 0; i < std::size(kRecordedSignals); ++i) {
    sigaction(kRecordedSignals[i], &t.old_recorded[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &t.old_crash[i], nullptr);
  }
  sigaction(SIGPIPE, &t.old_pipe, nullptr);
  for (int& fd : t.wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void Terminal::Flush(const Screen& screen) {
  Impl& t = *impl_;
  t.HandleEvents();
  t.Paint(screen);
}

void Terminal::Collect(Keyboard& keyboard) {
  Impl& t = *impl_;
  g_keyboard.store(&keyboard);
  t.HandleEvents();
  t.Pump(keyboard);
}

void Terminal::Wait(Keyboard& keyboard, const Screen& screen) {
  Impl& t = *impl_;
  g_keyboard.store(&keyboard);
  // A break already pending is no news: the program keeps polling until a
  // key comes, and must sleep meanwhile.
  const bool had_break = keyboard.BreakPending();
  t.HandleEvents();
  t.Paint(screen);
  t.Pump(keyboard);
  if (!keyboard.Empty() || (keyboard.BreakPending() && !had_break)) return;

  int timeout = -1;
  if (const auto deadline = t.decoder.Deadline()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - InputDecoder::Clock::now());
    timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
  }
  pollfd fds[2] = {{t.in, POLLIN, 0}, {t.wake[0], POLLIN, 0}};
  const bool woke = poll(fds, t.wake[0] >= 0 ? 2 : 1, timeout) > 0;

  // Whatever woke us: a signal's work, input, or the end of an Esc's wait.
  // When input alone did, it is read without asking again; after a signal's
  // work (a stop, say) it is asked again, as someone else may have read it.
  const bool signalled = t.HandleEvents();
  t.Paint(screen);
  t.Pump(keyboard, woke && !signalled && (fds[0].revents & POLLIN) != 0);
}

void Terminal::Lend(const Screen& screen) {
  Impl& t = *impl_;
  Flush(screen);
  t.cursor_row = screen.row();
  t.cursor_column = screen.column();
  g_lent = 1;
  t.lent = true;
  // The child gets the terminal's foreground when we have it to give.
  t.gave_foreground = tcgetpgrp(t.in) == getpgrp();
  t.Release();
}

int Terminal::ChildTerminal() const { return impl_->gave_foreground ? impl_->in : -1; }

void Terminal::ChildStarted(int pid) {
  g_child = pid;
  // An end that came while the command was being started.
  if (g_end_signal != 0) kill(-static_cast<pid_t>(pid), static_cast<int>(g_end_signal));
}

void Terminal::Attend(Keyboard& keyboard) {
  Impl& t = *impl_;
  g_keyboard.store(&keyboard);
  t.HandleEvents();
  if (!t.lent) t.Pump(keyboard);
  // Also when the keyboard is full and nothing is read.
  t.CheckHangup();
}

void Terminal::Reclaim(const Screen& screen) {
  Impl& t = *impl_;
  t.TakeForeground();
  t.TakeModes();
  g_lent = 0;
  g_child = 0;
  t.lent = false;
  g_continued = 0;  // a stop and continue of the child is not ours
  std::string take = kResetSequence;
  take += kTakeSequence;
  if (!t.WriteAll(take)) return;  // noticed at the next flush
  t.renderer.Reclaimed(screen);
}

}  // namespace console
