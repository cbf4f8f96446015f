#include "console/posix/display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "console/control_sequences.h"
#include "console/failure.h"
#include "console/input_decoder.h"
#include "console/posix/attention.h"
#include "console/posix/event_relay.h"
#include "console/posix/process.h"
#include "console/posix/system.h"
#include "console/posix/terminal_modes.h"
#include "console/posix/terminfo.h"
#include "console/renderer.h"
#include "console/terminal_description.h"

namespace console::posix {

namespace {

using Clock = std::chrono::steady_clock;

// The most reads of the terminal's input in one go.
constexpr int kMaxReadsAtOnce = 16;
// How long input found drained (a read took all there was, or a look found
// none) is taken to be so by a look that does not wait: a key that comes
// meanwhile is read at once by the next sleep, so the look would only cost
// time between a key and its echo. Not longer, so that a program kept busy
// without sleeping still sees a key (a break) soon.
constexpr std::chrono::milliseconds kDrainedFor{10};
// While the terminal takes no output (stopped by Ctrl+S or tcflow, or a
// multiplexer that stops reading): how long the program's last bytes, as
// it ends, wait for room before they are given up; and how long a write
// waits once a break has come, so that the break can end the program.
constexpr std::chrono::milliseconds kEndingWait{250};
constexpr std::chrono::milliseconds kStalledWait{200};

// What taking the terminal sets up, in the order sent. At the start: the
// scroll region, insert mode, the character sets and origin mode that the
// program's output relies on, its own modes, a cleared screen.
std::string StartSequence() {
  std::string s = ansi::kWholeScrollRegion;
  s += ansi::kReplaceMode;
  s += ansi::kAsciiCharacters;
  s += ansi::kNoOriginMode;
  s += ansi::kNoAutoWrap.set;
  s += ansi::kNoCursor.set;
  s += ansi::kPlainColours;
  s += ansi::kHome;
  s += ansi::kEraseScreen;
  return s;
}

// After the user had the terminal (a stop): the program's own modes again.
std::string RetakeSequence() {
  std::string s = ansi::kNoAutoWrap.set;
  s += ansi::kNoCursor.set;
  s += ansi::kPlainColours;
  return s;
}

// What a child may have left the terminal in, set back: the alternate
// screen first (leaving it restores what the child had saved there), the
// left and right margins, the scroll region and origin mode, insert mode,
// the keyboard lock and new line mode, the character sets, the input modes
// and the keypad; and the window title saved when it was lent. (Not 8-bit
// controls: st and rxvt-unicode read ESC SP F, which turns them off, as a
// lone Esc and print the F over the child's text; the decoder reads the
// 8-bit forms of the keys' sequences as the 7-bit ones.) With `keep_cursor` the resets that move the cursor
// home come between a save and a restore of its place (the origin mode restored with it does nothing once the
// region is the whole screen).
std::string ChildResetSequence(bool keep_cursor) {
  std::string s = ansi::kNormalScreen;
  s += ansi::kNoSideMargins;
  if (keep_cursor) s += ansi::kSaveCursor;
  s += ansi::kWholeScrollRegion;
  s += ansi::kNoOriginMode;
  if (keep_cursor) s += ansi::kRestoreCursor;
  s += ansi::kReplaceMode;
  s += ansi::kPlainAnsiModes;
  s += ansi::kAsciiCharacters;
  s += ansi::kPlainInputModes;
  s += ansi::kNumericKeypad;
  s += ansi::kPopTitle;
  return s;
}

// The undo of what the program set up, for the user: colours reset (or
// `colours` in force), no update held, the whole scroll region, auto-wrap
// and the cursor on; the cursor at (row, column) unless row is 0.
std::string RestoreSequence(int row, int column, std::string_view colours = ansi::kPlainColours) {
  std::string s(colours);
  s += ansi::kEndUpdate;
  if (row > 0) s += ansi::kWholeScrollRegion;
  s += ansi::kNoAutoWrap.undo;
  if (row > 0) {
    s += ansi::kCsi;
    AppendNumber(s, row);
    s += ';';
    AppendNumber(s, column);
    s += 'H';
  }
  s += ansi::kNoCursor.undo;
  return s;
}

bool TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

bool BigEnough(int rows, int columns) { return rows >= Screen::kRows && columns >= Screen::kColumns; }

// The terminal of `fd` opened anew, for writing without blocking: an open
// file description of the program's own, so that the shell's, shared with
// it, keeps blocking. Empty when it cannot be had.
UniqueFd OpenAnew(int fd) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return {};
  UniqueFd own(open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  struct stat mine {
  }, theirs{};
  if (!own || fstat(own.get(), &mine) != 0 || fstat(fd, &theirs) != 0 || mine.st_rdev != theirs.st_rdev)
    return {};
  return own;
}

// How the screen is drawn, from the terminal's description and the
// environment.
DrawingForm Drawing(const TerminalDescription& description) {
  ColourEnvironment environment;
  environment.term = std::getenv("TERM");
  environment.colorterm = std::getenv("COLORTERM");
  environment.tmux = std::getenv("TMUX");
  environment.sty = std::getenv("STY");
  environment.forced = std::getenv("TORVANEL_COLOURS");
  return ChooseDrawingForm(description, environment);
}

// How the keys are sent while the program has the terminal: the keyboard
// unlocked and Return as CR alone (new line mode off, as a child may have
// left it), and the keypad in the mode its description names, in which the
// keys send the strings it lists (st's Delete and Insert, say, send others
// in the numeric mode).
std::string KeysOn(const TerminalDescription& description) {
  return ansi::kPlainAnsiModes + description.keypad_on;
}

// Over a remote link the bytes of one key may arrive further apart.
std::chrono::milliseconds EscWait() {
  return std::chrono::milliseconds(std::getenv("SSH_CONNECTION") != nullptr ? 100 : 30);
}

// How a write waits while the terminal takes no output. `attend`: an
// ending signal ends the program (throws ProgramEnd) and input is read
// meanwhile; otherwise the write is given up when an end comes. With
// `until`, it is given up then.
struct Patience {
  bool attend = true;
  std::optional<Clock::time_point> until;
};

}  // namespace

struct Terminal::Impl final : Console::Hooks {
  Impl(int in_fd, int out_fd)
      : in(in_fd),
        out(out_fd),
        modes(in_fd),
        own_out(OpenAnew(out_fd)),
        write_fd(own_out ? own_out.get() : out_fd),
        description(ReadTerminalDescription(std::getenv("TERM"))),
        renderer(Drawing(description)),
        decoder(EscWait(), DescribedKeys(description)) {}

  int in;
  int out;
  TerminalModes modes;  // first: a descriptor that is no terminal fails here
  UniqueFd own_out;     // the terminal opened anew, not blocking
  int write_fd;         // where the program writes: own_out, else out
  TerminalDescription description;
  std::optional<SignalRelay> relay{std::in_place};  // until closed
  Renderer renderer;
  InputDecoder decoder;
  Keyboard* keyboard = nullptr;  // the session's, once bound
  bool closed = false;
  bool gone = false;       // the terminal hung up
  bool too_small = false;  // showing the notice instead of the screen
  bool lent = false;       // a child has the terminal
  // What a child wrote shows, until the user has answered on it
  // (Backend::ChildPageDone); `page_resized`: the size changed meanwhile.
  bool child_page = false;
  bool page_resized = false;
  int lent_rows = 0;  // the size when lent (the child's group gets the resize signal)
  int lent_columns = 0;
  bool stalled = false;  // a write was given up for a break while output was stopped
  int cursor_row = 1;
  int cursor_column = 1;
  Failure restore_failure;  // the user's modes could not be put back
  // When the terminal's input was last found drained, unless a sleep or a
  // signal came since.
  std::optional<Clock::time_point> drained;

  // One write for the whole text, waiting for room as `patience` says.
  // False when the terminal is gone (`gone` set) or the rest of the text
  // was given up.
  bool Send(std::string_view text, Patience patience = Patience{}) {
    while (!text.empty()) {
      const ssize_t n = write(write_fd, text.data(), text.size());
      if (n > 0) {
        text.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!AwaitRoom(patience)) {
          // Cut off, perhaps inside a sequence: the next frame is whole.
          renderer.Invalidate();
          return false;
        }
      } else {
        gone = true;
        return false;
      }
    }
    stalled = false;
    return true;
  }

  // Waits until the terminal takes output again. False when the wait is
  // given up: at the patience's end, or, while a break is pending, after a
  // short wait (the break is to end the program, and output that does not
  // flow must not keep it).
  bool AwaitRoom(const Patience& patience) {
    std::optional<Clock::time_point> until = patience.until;
    bool shortened = false;
    for (;;) {
      if (keyboard != nullptr && keyboard->BreakPending()) stalled = true;
      if (stalled && !shortened) {
        until = std::min(until.value_or(Clock::time_point::max()), Clock::now() + kStalledWait);
        shortened = true;
      }
      int timeout = -1;
      if (until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
        if (left <= 0) return false;
        timeout = static_cast<int>(left);
      }
      const bool read_input = patience.attend && keyboard != nullptr && !keyboard->Full();
      pollfd fds[3] = {{write_fd, POLLOUT, 0},
                       {relay->wake_fd(), POLLIN, 0},
                       {in, static_cast<short>(read_input ? POLLIN : 0), 0}};
      if (poll(fds, 3, timeout) < 0 && errno != EINTR) return false;
      if ((fds[0].revents & POLLOUT) != 0) return true;
      if (((fds[0].revents | fds[2].revents) & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        gone = true;
        return false;
      }
      if (fds[1].revents != 0) {
        char drain[64];
        while (read(relay->wake_fd(), drain, sizeof drain) > 0) {
        }
      }
      if (const int end = relay->EndPending()) {
        if (patience.attend) throw ProgramEnd{0, end, {}};
        if (!patience.until) return false;
      }
      if ((fds[2].revents & POLLIN) != 0) Pump(*keyboard, /*readable=*/true);
    }
  }

  [[noreturn]] void Hangup() {
    gone = true;
    throw ProgramEnd{0, SIGHUP, {}};
  }

  void Write(std::string_view text) {
    if (!Send(text) && gone) Hangup();
  }

  // Where the cursor goes when the terminal is given back, also by the
  // crash handler.
  void SetRestore(int row, int column) {
    cursor_row = row;
    cursor_column = column;
    relay->SetCrashRestore(Restore(row, column), modes.ours_in_force());
  }

  // The program's modes, taken only from the foreground: continued in the
  // background, the program waits, stopped, for the shell to bring it to
  // the foreground (an end that comes meanwhile ends it there).
  void TakeModes() {
    AwaitForeground(in, [this] {
      if (const int end = relay->EndPending()) throw ProgramEnd{0, end, {}};
    });
    if (!modes.TakeOurs()) Hangup();  // a terminal whose modes cannot be set is gone
    relay->SetCrashRestore(Restore(cursor_row, cursor_column), true);
  }

  // RestoreSequence, with the keypad given back in the mode the terminal's
  // description names for programs that do not set it.
  std::string Restore(int row, int column, std::string_view colours = ansi::kPlainColours) const {
    return description.keypad_off + RestoreSequence(row, column, colours);
  }

  bool GiveModes() {
    relay->SetCrashRestore({}, false);
    return modes.GiveUsersBack();
  }

  // Gives the terminal to the user (or a child) as they had it, with the
  // terminal's own colours in force unless `colours` says others; `prefix`
  // is sent first. Not from the background: the terminal is someone
  // else's then.
  void Release(std::string_view colours = ansi::kPlainColours, std::string_view prefix = {}) {
    if (!InForeground(in)) return;
    if (!gone) Send(std::string(prefix) + Restore(cursor_row, cursor_column, colours));
    GiveModes();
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
      std::string notice = ansi::kPlainColours;
      notice += ansi::kHome;
      notice += ansi::kEraseScreen;
      notice += TooSmallNotice("terminal").substr(0, static_cast<std::size_t>(std::max(columns, 0)));
      Send(notice);
    }
  }

  // SIGTSTP: the terminal as the user had it, and the program's job
  // stopped until it is continued (at once where nothing could continue
  // it). An end that came while stopped ends it there, with nothing more
  // sent to a terminal that is the shell's by then.
  void Suspend() {
    Release();
    SignalRelay::StopJob(SIGTSTP);
    if (const int end = relay->EndPending()) throw ProgramEnd{0, end, {}};
    Retake();
  }

  void Retake() {
    TakeModes();
    Send(RetakeSequence() + KeysOn(description));
    if (!child_page) {
      CheckSize();
      return;
    }
    // The shell has written over a child's page meanwhile: the program's
    // own part of it is drawn again, at any size, and the size is looked at
    // once the user has answered.
    renderer.Invalidate();
    page_resized = true;
  }

  // The work of the signals recorded since last time. True when a handler
  // had run.
  bool HandleEvents() override {
    const bool woken = relay->Woken();
    if (woken) drained.reset();  // (stopped meanwhile, someone else may have read)
    // While lent the size is the child's business; it is looked at on the
    // way back.
    const SignalRelay::Events events = relay->Take(/*keep_resize=*/lent);
    if (events.end != 0) throw ProgramEnd{0, events.end, {}};
    if (events.stopped) Suspend();
    if (events.continued) Retake();
    if (events.resized) {
      // Over a child's page the terminal keeps, or reflows, what the child
      // wrote: nothing is drawn or cleared until the user has answered.
      if (child_page) {
        page_resized = true;
      } else {
        CheckSize();
      }
    }
    if (gone) Hangup();
    return woken;
  }

  void Show(const Screen& screen) override {
    if (too_small) return;
    const std::string frame = renderer.Frame(screen);
    if (frame.empty()) return;
    Write(frame);
    SetRestore(screen.row(), screen.column());
  }

  void Deliver(Keyboard& keyboard) {
    InputDecoder::Event event;
    while (!keyboard.Full() && decoder.Next(event))
      DeliverKey(keyboard, event.key, event.is_break, too_small);
  }

  // Moves input that is there into the keyboard, reading the terminal only
  // while the keyboard has room for what is read. `readable`: a poll has
  // just said that input waits. The terminal is read again only once half
  // the keyboard is free, not for every key taken: under a stream of input
  // (a paste) each read then brings many keys instead of one.
  void Pump(Keyboard& keyboard, bool readable) override {
    decoder.Expire(InputDecoder::Clock::now());
    Deliver(keyboard);
    // A bounded number of reads, so that input that makes no keys (a
    // terminal's endless string, keys dropped while too small) still lets
    // the caller attend to signals between them.
    for (int reads = 0;
         reads < kMaxReadsAtOnce && keyboard.Size() <= Keyboard::kCapacity / 2 && !decoder.HasEvents();
         ++reads) {
      if (!readable) {
        if (drained && Clock::now() - *drained < kDrainedFor) return;
        pollfd p{in, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || p.revents == 0) {
          drained = Clock::now();
          return;
        }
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
      if (static_cast<std::size_t>(n) < room) {
        drained = Clock::now();
        return;
      }
    }
  }

  // Until input comes, a signal, or the end of a lone Esc's wait.
  bool SleepForInput(const Screen& /*screen*/) override {
    drained.reset();
    int timeout = -1;
    if (const auto deadline = decoder.Deadline()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - InputDecoder::Clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    pollfd fds[2] = {{in, POLLIN, 0}, {relay->wake_fd(), POLLIN, 0}};
    const bool woke = poll(fds, relay->wake_fd() >= 0 ? 2 : 1, timeout) > 0;
    return woke && (fds[0].revents & POLLIN) != 0;
  }

  bool IsLent() const override { return lent; }

  // Also when the keyboard is full and nothing is read. While the program
  // is kept busy, every look at the input is made: nothing is known drained.
  void WhileBusy() override {
    drained.reset();
    CheckHangup();
  }
};

namespace {

// A colour form the user asked for that is none: said before anything is
// drawn, rather than ignored.
void CheckColourSetting() {
  if (!ReadForcedColourForm(std::getenv("TORVANEL_COLOURS")).valid) {
    Fail("TORVANEL_COLOURS must be 16 or 24bit (or unset, to choose by the terminal)");
  }
}

}  // namespace

void Terminal::CheckUsable() {
  CheckColourSetting();
  constexpr char kRunInWindow[] = "; run it in a terminal, not redirected";
  if (!isatty(0)) Fail(std::string("standard input is not a terminal") + kRunInWindow);
  if (!isatty(1)) Fail(std::string("standard output is not a terminal") + kRunInWindow);
  // A terminal that says it is dumb cannot place the cursor or clear the
  // screen, and the screen would be a scroll of stray sequences. An unset
  // TERM says nothing of the kind (only that the environment was emptied,
  // as env -i does), and every terminal emulator understands the few ANSI
  // sequences written here, so it is no reason to refuse.
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) {
    Fail("TERM=dumb cannot place the cursor; run it in a terminal window");
  }
  int rows = 0, columns = 0;
  if (!TerminalSize(1, rows, columns)) Fail("cannot tell the size of the terminal");
  if (rows == 0 && columns == 0) {
    // A serial line or a bare pseudo-terminal: no size was ever set.
    Fail("the terminal has no size; set one with 'stty rows 25 cols 80'");
  }
  if (!BigEnough(rows, columns)) {
    std::string why = "the terminal is ";
    AppendNumber(why, columns);
    why += " x ";
    AppendNumber(why, rows);
    why += "; resize the window to at least 80 x 25";
    Fail(why);
  }
}

Terminal::Terminal() : Terminal(0, 1) {}

Terminal::Terminal(int in_fd, int out_fd) : impl_(std::make_unique<Impl>(in_fd, out_fd)) {
  Impl& t = *impl_;
  Drive(t);
  t.relay->SetCrashTerminal(t.in, t.write_fd, t.modes.users());
  // Started in the background, the program waits, stopped, to be brought
  // to the foreground before it changes the terminal's modes.
  AwaitForeground(t.in, [&t] {
    if (const int end = t.relay->EndPending()) throw ProgramEnd{0, end, {}};
  });
  if (!t.modes.TakeOurs()) FailWithError("terminal: cannot set its modes", errno);
  t.relay->SetCrashRestore(t.Restore(t.cursor_row, t.cursor_column), true);
  SetAttention({t.relay->wake_fd(), t.in});
  t.Send(StartSequence() + KeysOn(t.description), Patience{false, std::nullopt});
  t.renderer.Cleared();
  int rows = 0, columns = 0;
  if (TerminalSize(t.out, rows, columns) && !BigEnough(rows, columns)) t.CheckSize();
}

Terminal::~Terminal() {
  if (!impl_->closed) Close(nullptr, false);
}

void Terminal::Close(const Screen& screen, bool cleared) { Close(&screen, cleared); }

void Terminal::Close(const Screen* screen, bool cleared) {
  Impl& t = *impl_;
  if (t.closed) return;
  t.closed = true;
  // Ended while the terminal is someone else's (the program was stopped,
  // or continued in the background, and then ended): nothing is sent to
  // it and its modes are left to whoever has it; they were the user's
  // when the program stopped.
  const bool ours = InForeground(t.in);
  // Output that does not flow holds the end only a moment; the modes are
  // put back at once all the same.
  const Patience last{false, Clock::now() + kEndingWait};
  std::string bytes;
  if (!ours) {
  } else if (t.lent) {
    // The end came while a child had the terminal: what it left is set
    // back, and the cursor stays where it left it.
    bytes = ChildResetSequence(/*keep_cursor=*/true) + t.Restore(0, 0);
  } else if (cleared) {
    // Nothing to show: the screen is erased in the terminal's own colours.
    bytes = std::string(ansi::kPlainColours) + ansi::kHome + ansi::kEraseScreen + t.Restore(1, 1);
  } else {
    if (screen != nullptr && !t.gone && !t.too_small) {
      // The screen as the program left it.
      if (t.Send(t.renderer.Frame(*screen), last)) t.SetRestore(screen->row(), screen->column());
    }
    if (screen != nullptr) {
      t.cursor_row = screen->row();
      t.cursor_column = screen->column();
    }
    bytes = t.Restore(t.cursor_row, t.cursor_column);
  }
  if (ours) {
    if (!t.gone) t.Send(bytes, last);
    if (!t.GiveModes() && !t.gone) {
      t.restore_failure.what =
          std::string("terminal modes not restored: ") + std::strerror(errno) + " (run 'stty sane')";
    }
  }
  if (t.lent) SignalRelay::Reclaim();
  SetAttention({});
  t.relay.reset();
}

const Failure& Terminal::restore_failure() const { return impl_->restore_failure; }

void Terminal::Bind(Keyboard& keyboard) {
  impl_->keyboard = &keyboard;
  impl_->relay->BreakInto(&keyboard);
}

void Terminal::Lend(const Screen& screen) {
  Impl& t = *impl_;
  Flush(screen);
  t.cursor_row = screen.row();
  t.cursor_column = screen.column();
  TerminalSize(t.out, t.lent_rows, t.lent_columns);
  SignalRelay::Lend();
  t.lent = true;
  // The child writes in the colours the program has set, as a program
  // run from the PC's screen writes in the colours it finds there (light
  // grey on black, the screen just cleared in them): its plain text then
  // looks as on the PC, whatever the terminal's own colours. A child that
  // sets colours of its own is free to. The window's title is saved, for
  // the child may set one of its own.
  t.Release(t.renderer.ColoursOf(screen.attribute()), ansi::kPushTitle);
}

void Terminal::Reclaim(const Screen& screen) {
  Impl& t = *impl_;
  t.TakeModes();
  SignalRelay::Reclaim();
  t.lent = false;
  t.Write(ChildResetSequence(/*keep_cursor=*/false) + RetakeSequence() + KeysOn(t.description));
  // What the child wrote stays until the user has answered on it, at any
  // size: a resize while it ran (the signal was the child's group's, and
  // is kept for the program) or the notice showing when it started is
  // looked at then.
  int rows = 0, columns = 0;
  TerminalSize(t.out, rows, columns);
  t.child_page = true;
  t.page_resized = t.too_small || rows != t.lent_rows || columns != t.lent_columns;
  t.too_small = false;
  t.renderer.Reclaimed(screen);
}

void Terminal::ChildPageDone() {
  Impl& t = *impl_;
  if (!t.child_page) return;
  t.child_page = false;
  if (std::exchange(t.page_resized, false)) t.CheckSize();
}

}  // namespace console::posix
