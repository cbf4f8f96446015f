#include "console/posix/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/ansi.h"
#include "console/failure.h"
#include "console/input_decoder.h"
#include "console/posix/attention.h"
#include "console/posix/io.h"
#include "console/posix/signal_relay.h"
#include "console/posix/terminal_modes.h"
#include "console/posix/terminfo.h"
#include "console/renderer.h"
#include "console/terminal_description.h"

namespace console::posix {

namespace {

// The most reads of the terminal's input in one go.
constexpr int kMaxReadsAtOnce = 16;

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
// scroll region and origin mode, insert mode, the character sets, the
// input modes and the keypad. With `keep_cursor` the resets that move the
// cursor home come between a save and a restore of its place (the origin
// mode restored with it does nothing once the region is the whole screen).
std::string ChildResetSequence(bool keep_cursor) {
  std::string s = ansi::kNormalScreen;
  if (keep_cursor) s += ansi::kSaveCursor;
  s += ansi::kWholeScrollRegion;
  s += ansi::kNoOriginMode;
  if (keep_cursor) s += ansi::kRestoreCursor;
  s += ansi::kReplaceMode;
  s += ansi::kAsciiCharacters;
  s += ansi::kPlainInputModes;
  s += ansi::kNumericKeypad;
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

// The colour form, from the terminal's description and the environment.
bool Truecolor(const TerminalDescription& description) {
  ColourEnvironment environment;
  environment.term = std::getenv("TERM");
  environment.colorterm = std::getenv("COLORTERM");
  environment.tmux = std::getenv("TMUX");
  environment.sty = std::getenv("STY");
  environment.forced = std::getenv("TORVANEL_COLOURS");
  return ChooseColourForm(description, environment) == ColourForm::kDirect;
}

// How the keys are sent while the program has the terminal: Return as CR
// alone (new line mode off, as a child may have left it), and the keypad
// in the mode its description names, in which the keys send the strings
// it lists (st's Delete and Insert, say, send others in the numeric mode).
std::string KeysOn(const TerminalDescription& description) {
  return ansi::kReturnSendsCr + description.keypad_on;
}

// Over a remote link the bytes of one key may arrive further apart.
std::chrono::milliseconds EscWait() {
  return std::chrono::milliseconds(std::getenv("SSH_CONNECTION") != nullptr ? 100 : 30);
}

}  // namespace

struct Terminal::Impl {
  Impl(int in_fd, int out_fd)
      : in(in_fd),
        out(out_fd),
        modes(in_fd),
        description(ReadTerminalDescription(std::getenv("TERM"))),
        renderer(Truecolor(description)),
        decoder(EscWait(), DescribedKeys(description)) {}

  int in;
  int out;
  TerminalModes modes;  // first: a descriptor that is no terminal fails here
  TerminalDescription description;
  std::optional<SignalRelay> relay{std::in_place};  // until closed
  Renderer renderer;
  InputDecoder decoder;
  bool closed = false;
  bool gone = false;       // the terminal hung up
  bool too_small = false;  // showing the notice instead of the screen
  bool lent = false;       // a child has the terminal
  int cursor_row = 1;
  int cursor_column = 1;

  // One write for the whole text. False when the terminal is gone.
  bool Send(std::string_view text) {
    if (WriteAll(out, text)) return true;
    gone = true;
    return false;
  }

  [[noreturn]] void Hangup() {
    gone = true;
    throw ProgramEnd{0, SIGHUP, {}};
  }

  void Write(std::string_view text) {
    if (!Send(text)) Hangup();
  }

  // Where the cursor goes when the terminal is given back, also by the
  // crash handler.
  void SetRestore(int row, int column) {
    cursor_row = row;
    cursor_column = column;
    relay->SetCrashRestore(Restore(row, column), modes.ours_in_force());
  }

  void TakeModes() {
    modes.TakeOurs();
    relay->SetCrashRestore(Restore(cursor_row, cursor_column), true);
  }

  // RestoreSequence, with the keypad given back in the mode the terminal's
  // description names for programs that do not set it.
  std::string Restore(int row, int column, std::string_view colours = ansi::kPlainColours) const {
    return description.keypad_off + RestoreSequence(row, column, colours);
  }

  void GiveModes() {
    relay->SetCrashRestore({}, false);
    modes.GiveUsersBack();
  }

  // Gives the terminal to the user (or a child) as they had it, with the
  // terminal's own colours in force unless `colours` says others.
  void Release(std::string_view colours = ansi::kPlainColours) {
    if (!gone) Send(Restore(cursor_row, cursor_column, colours));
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
      notice.append(kTooSmallNotice,
                    std::min<std::size_t>(sizeof kTooSmallNotice - 1, static_cast<std::size_t>(columns)));
      Send(notice);
    }
  }

  void Suspend() {
    Release();
    SignalRelay::StopHere();
    Retake();
  }

  void Retake() {
    TakeModes();
    Send(RetakeSequence() + KeysOn(description));
    CheckSize();
  }

  // The work of the signals recorded since last time. True when a handler
  // had run.
  bool HandleEvents() {
    const bool woken = relay->Woken();
    // While lent the size is the child's business; it is looked at on the
    // way back.
    const SignalRelay::Events events = relay->Take(/*keep_resize=*/lent);
    if (events.end != 0) throw ProgramEnd{0, events.end, {}};
    if (events.stopped) Suspend();
    if (events.continued) Retake();
    if (events.resized) CheckSize();
    if (gone) Hangup();
    return woken;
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
    decoder.Expire(InputDecoder::Clock::now());
    Deliver(keyboard);
    // A bounded number of reads, so that input that makes no keys (a
    // terminal's endless string, keys dropped while too small) still lets
    // the caller attend to signals between them.
    for (int reads = 0;
         reads < kMaxReadsAtOnce && keyboard.Size() <= Keyboard::kCapacity / 2 && !decoder.HasEvents();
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
  t.relay->SetCrashTerminal(t.in, t.modes.users());
  SetAttention({t.relay->wake_fd(), t.in});
  t.TakeModes();
  t.Send(StartSequence() + KeysOn(t.description));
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
  if (t.lent) {
    // The end came while a child had the terminal: what it left is set
    // back, and the cursor stays where it left it.
    if (!t.gone) t.Send(ChildResetSequence(/*keep_cursor=*/true) + t.Restore(0, 0));
    t.GiveModes();
    SignalRelay::Reclaim();
  } else if (cleared) {
    // Nothing to show: the screen is erased in the terminal's own colours.
    if (!t.gone) t.Send(std::string(ansi::kPlainColours) + ansi::kHome + ansi::kEraseScreen);
    t.cursor_row = 1;
    t.cursor_column = 1;
    t.Release();
  } else {
    if (screen != nullptr && !t.gone && !t.too_small) {
      // The screen as the program left it.
      if (t.Send(t.renderer.Frame(*screen))) t.SetRestore(screen->row(), screen->column());
    }
    if (screen != nullptr) {
      t.cursor_row = screen->row();
      t.cursor_column = screen->column();
    }
    t.Release();
  }
  SetAttention({});
  t.relay.reset();
}

void Terminal::Bind(Keyboard& keyboard) { impl_->relay->BreakInto(&keyboard); }

void Terminal::Flush(const Screen& screen) {
  Impl& t = *impl_;
  t.HandleEvents();
  t.Paint(screen);
}

void Terminal::Collect(Keyboard& keyboard) {
  Impl& t = *impl_;
  t.HandleEvents();
  t.Pump(keyboard);
}

void Terminal::Wait(Keyboard& keyboard, const Screen& screen) {
  Impl& t = *impl_;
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
  pollfd fds[2] = {{t.in, POLLIN, 0}, {t.relay->wake_fd(), POLLIN, 0}};
  const bool woke = poll(fds, t.relay->wake_fd() >= 0 ? 2 : 1, timeout) > 0;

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
  SignalRelay::Lend();
  t.lent = true;
  // The child writes in the colours the program has set, as a program
  // run from the PC's screen writes in the colours it finds there (light
  // grey on black, the screen just cleared in them): its plain text then
  // looks as on the PC, whatever the terminal's own colours. A child that
  // sets colours of its own is free to.
  t.Release(t.renderer.ColoursOf(screen.attribute()));
}

void Terminal::Attend(Keyboard& keyboard) {
  Impl& t = *impl_;
  t.HandleEvents();
  if (!t.lent) t.Pump(keyboard);
  // Also when the keyboard is full and nothing is read.
  t.CheckHangup();
}

void Terminal::Reclaim(const Screen& screen) {
  Impl& t = *impl_;
  t.TakeModes();
  SignalRelay::Reclaim();
  t.lent = false;
  if (!t.Send(ChildResetSequence(/*keep_cursor=*/false) + RetakeSequence() + KeysOn(t.description)))
    return;  // noticed at the next flush
  t.renderer.Reclaimed(screen);
}

}  // namespace console::posix
