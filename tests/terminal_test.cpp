// The terminal back-end on a pseudo-terminal: modes, keys, frames, signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/posix/display.h"
#include "console/session.h"
#include "install/item.h"
#include "terminfo_fixture.h"
#include "test_support.h"
#include "testkit/pty.h"
#include "testkit/vt.h"

using console::Keyboard;
using console::ProgramEnd;
using console::Screen;
using console::posix::Terminal;
using testkit::Pty;

namespace {

// The terminal these tests take is described as xterm (whose description
// every system has: its keypad modes are smkx and rmkx below), in the 16
// colours unless a test says otherwise, whatever terminal runs them.
class XtermEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    testing_support::system::SetEnv("TERM", "xterm");
    for (const char* name : {"COLORTERM", "TORVANEL_COLOURS", "TMUX", "STY"})
      testing_support::system::SetEnv(name, nullptr);
  }
};
[[maybe_unused]] testing::Environment* const kXterm = testing::AddGlobalTestEnvironment(new XtermEnvironment);
constexpr char kKeypadOn[] = "\x1b[?1h\x1b=";
constexpr char kKeypadOff[] = "\x1b[?1l\x1b>";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

Keyboard WaitForKeys(Terminal& terminal, const Screen& screen, std::size_t count) {
  Keyboard keyboard;
  for (int i = 0; i < 50 && keyboard.Size() < count && !keyboard.BreakPending(); ++i) {
    terminal.Wait(keyboard, screen);
  }
  return keyboard;
}

TEST(Terminal, TakesRawModeAndGivesTheModesBackExactly) {
  Pty pty;
  const termios before = pty.Modes();
  Screen screen;
  {
    Terminal terminal(pty.slave(), pty.slave());
    const termios raw = pty.Modes();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(fcntl(pty.slave(), F_GETFL) & O_NONBLOCK, 0);
    const std::string start = pty.Output();
    EXPECT_NE(start.find("\x1b[?7l"), std::string::npos);
    EXPECT_NE(start.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(start.find("\x1b[?1049h"), std::string::npos);  // no alternate screen
    // The keypad in the mode the description names, Return sending CR.
    EXPECT_NE(start.find(std::string("\x1b[2;20l") + kKeypadOn), std::string::npos);

    screen.Move(7, 9);
    screen.Write("Bye");
    terminal.Close(screen);
  }
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  const std::string end = pty.Output();
  EXPECT_NE(end.find("Bye"), std::string::npos);
  // After the last frame of the screen (its last cell "e"), the whole
  // restore and nothing else: the keypad as the description has it given
  // back, colours reset, no update held open, the whole scroll region,
  // auto-wrap and the cursor on, the cursor at the output position.
  const std::string restore = std::string(kKeypadOff) + "\x1b[0m\x1b[?2026l\x1b[r\x1b[?7h\x1b[7;12H\x1b[?25h";
  const std::string frame_end = "e";
  ASSERT_GE(end.size(), frame_end.size() + restore.size());
  EXPECT_EQ(end.substr(end.size() - restore.size() - frame_end.size()), frame_end + restore);
}

// The program dies of a crash (SIGSEGV sent from outside) while the
// how-to-use screen waits: its handler gives the terminal back first, with
// the user's modes and the whole restore, and the program still dies of
// that signal.
TEST(Terminal, ACrashGivesTheTerminalBack) {
  testing_support::TempDir dir;
  Pty pty;
  const termios before = pty.Modes();
  const int kept = dup(pty.slave());  // to read the modes after the program is gone
  ASSERT_GE(kept, 0);
  pty.Start({TORVANEL_MENU}, {"TERM=xterm", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"}, dir.path());
  ASSERT_TRUE(pty.ReadUntil("HOW DO I USE THIS DISK?", 0, 100, 10000));
  termios raw{};
  tcgetattr(kept, &raw);
  EXPECT_FALSE(SameModes(raw, before));
  const std::size_t from = pty.out().size();
  kill(pty.pid(), SIGSEGV);
  // (The kept descriptor holds the terminal open: reading stops at the limit.)
  const Pty::Ending ending = pty.Finish(1000);
  EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGSEGV);
  termios after{};
  tcgetattr(kept, &after);
  close(kept);
  EXPECT_TRUE(SameModes(after, before));
  const std::string said = pty.out().substr(from);
  const std::string head = std::string(kKeypadOff) + "\x1b[0m\x1b[?2026l\x1b[r\x1b[?7h\x1b[";
  ASSERT_EQ(said.substr(0, head.size()), head) << said;
  const std::size_t place_end = said.find('H', head.size());
  ASSERT_NE(place_end, std::string::npos);
  EXPECT_EQ(said.substr(place_end), "H\x1b[?25h") << said;
}

// (A page of blanks in light grey on black is one erase in xterm, which
// erases in the background in force.)
TEST(Terminal, FlushWritesOnlyWhenTheScreenChanged) {
  Pty pty;
  Screen screen;
  Terminal terminal(pty.slave(), pty.slave());
  pty.Output();
  terminal.Flush(screen);
  EXPECT_EQ(pty.Output(), "\x1b[0;37;40m\x1b[2J");
  terminal.Flush(screen);
  EXPECT_EQ(pty.Output(), "");
  screen.Move(2, 2);
  screen.Write("x");
  terminal.Flush(screen);
  EXPECT_EQ(pty.Output(), "\n x");
  terminal.Close(screen);
}

// The terminal erases and shifts as its description says: xterm erases in
// the background in force; tmux's own description, and one that lists the
// erases, have no bce (the page is written cell by cell there); and a
// terminal with no description is sent neither erases nor shifts. Each shows the page exactly, read as that
// terminal reads it.
TEST(Terminal, ErasesAndShiftsAsTheDescriptionSays) {
  testing_support::TerminfoFixture fixture;
  struct Case {
    const char* term;
    testkit::Abilities abilities;
  };
  for (const Case& c :
       {Case{"xterm", testkit::kXtermAbilities}, Case{"tmux-256color", {false, false, true, false}},
        Case{"torvanel-test-no-bce", {false, false, true, false}}, Case{"no-such-terminal", {}}}) {
    SCOPED_TRACE(c.term);
    testing_support::ScopedEnv term("TERM", c.term);
    testkit::Vt vt(c.abilities);
    Pty pty;
    Screen screen;
    Terminal terminal(pty.slave(), pty.slave());
    screen.SetColours(15, 1);
    screen.Clear();
    std::string path = "c:\\glyphs\\fonts\\and\\more";
    std::string sent;
    for (int key = 0; key < 5; ++key) {
      if (key < 4) {
        path += 'x';
        screen.Move(12, 40 - static_cast<int>(path.size()) / 2);
        screen.Write(" " + path + " ");
      } else {
        // A run of blanks in red between two letters.
        screen.SetColours(15, 4);
        screen.Move(5, 10);
        screen.Write("x" + std::string(30, ' ') + "y");
      }
      terminal.Flush(screen);
      const std::string bytes = pty.Output();
      vt.Feed(bytes);
      sent += bytes;
      EXPECT_EQ(testkit::Differences(vt, screen.memory(), console::GlyphUtf8), 0);
    }
    terminal.Close(screen);
    // The page erased in blue, and the field shifted.
    EXPECT_EQ(sent.find(";44m\x1b[2J") != std::string::npos, c.abilities.bce);
    EXPECT_EQ(sent.find("\x1b[P") != std::string::npos, c.abilities.insert_delete);
    EXPECT_EQ(sent.find("\x1b[@") != std::string::npos, c.abilities.insert_delete);
    // Erasing characters and the rest of a row only with bce.
    const auto sends = [&](char final) {
      for (std::size_t at = sent.find("\x1b["); at != std::string::npos; at = sent.find("\x1b[", at + 1)) {
        const std::size_t end = sent.find_first_not_of("0123456789", at + 2);
        if (end != std::string::npos && sent[end] == final) return true;
      }
      return false;
    };
    EXPECT_EQ(sends('X') || sends('K'), c.abilities.erase);
  }
}

TEST(Terminal, KeysArriveDecodedAndInOrder) {
  Pty pty;
  Screen screen;
  Terminal terminal(pty.slave(), pty.slave());
  pty.Type("a\xc2\xa3\x1b[A\r\x03");
  Keyboard keyboard = WaitForKeys(terminal, screen, 5);
  EXPECT_EQ(keyboard.Take(), "a");
  EXPECT_EQ(keyboard.Take(), "\x9c");
  EXPECT_EQ(keyboard.Take(), std::string("\0\x48", 2));
  EXPECT_EQ(keyboard.Take(), "\r");
  EXPECT_EQ(keyboard.Take(), "\x03");
  EXPECT_FALSE(keyboard.BreakPending());

  // A lone Esc is decided by the wait's own time-out.
  pty.Type("\x1b");
  keyboard = WaitForKeys(terminal, screen, 1);
  EXPECT_EQ(keyboard.Take(), "\x1b");

  pty.Type("\x1c");
  keyboard = WaitForKeys(terminal, screen, 1);
  EXPECT_TRUE(keyboard.BreakPending());

  // A pending break with no key does not make waiting return at once: the
  // program polls on until a key comes, and must sleep meanwhile.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pty.Type("z");
  });
  int waits = 0;
  while (keyboard.Empty() && waits < 1000) {
    terminal.Wait(keyboard, screen);
    ++waits;
  }
  typist.join();
  EXPECT_LE(waits, 2);
  EXPECT_EQ(keyboard.Take(), "z");
  terminal.Close(screen);
}

// While the program has the terminal, its keypad is in the mode that the
// description of TERM names (smkx), in which the keys send the strings it
// lists; the user, a child and the shell afterwards get it back as the
// description says (rmkx). A terminal with no description is left as it
// is. Keys are read by the strings the description lists too: the tests'
// own description lists st's numeric keypad Delete and Insert.
TEST(Terminal, TheKeypadIsInTheDescriptionsModeWhileTheProgramHasTheTerminal) {
  testing_support::TerminfoFixture fixture;
  struct Case {
    const char* term;
    std::string on, off;
  };
  const Case cases[] = {
      {"xterm", kKeypadOn, kKeypadOff},
      {"rxvt-unicode-256color", "\x1b=", "\x1b>"},
      {"torvanel-test-keys", testing_support::TerminfoFixture::kKeypadOn,
       testing_support::TerminfoFixture::kKeypadOff},
      {"no-such-terminal", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    testing_support::ScopedEnv term("TERM", c.term);
    Pty pty;
    Screen screen;
    screen.Write("menu");
    // The last mode the bytes leave the keypad in: on, off or untouched.
    const auto last_mode = [&](const std::string& bytes) -> std::string {
      const std::size_t on = c.on.empty() ? std::string::npos : bytes.rfind(c.on);
      const std::size_t off = c.off.empty() ? std::string::npos : bytes.rfind(c.off);
      if (on == std::string::npos && off == std::string::npos) return "untouched";
      if (off == std::string::npos || (on != std::string::npos && on > off)) return "on";
      return "off";
    };
    const std::string untouched_or = c.on.empty() ? "untouched" : "";
    Terminal terminal(pty.slave(), pty.slave());
    terminal.Flush(screen);
    EXPECT_EQ(last_mode(pty.Output()), untouched_or.empty() ? "on" : untouched_or);
    terminal.Lend(screen);
    EXPECT_EQ(last_mode(pty.Output()), untouched_or.empty() ? "off" : untouched_or);
    terminal.Reclaim(screen);
    EXPECT_EQ(last_mode(pty.Output()), untouched_or.empty() ? "on" : untouched_or);
    if (std::string(c.term) == "torvanel-test-keys") {
      pty.Type("\x1b[P\x1b[4h\x1b\x1b[P\x1b[2K\x1b[3~\n");
      Keyboard keyboard = WaitForKeys(terminal, screen, 6);
      for (const char* key : {"\0\x53", "\0\x52", "\0\xa3", "\0\x53", "\0\x53"})
        EXPECT_EQ(keyboard.Take(), std::string(key, 2));
      EXPECT_EQ(keyboard.Take(), "\n");  // Ctrl+J
    }
    terminal.Close(screen);
    EXPECT_EQ(last_mode(pty.Output()), untouched_or.empty() ? "off" : untouched_or);
  }
}

// A description whose keypad modes hold text and line ends besides their
// sequences: none of it reaches the terminal, and the first screen stands
// where it belongs, row 1 from column 1; so does the user's cursor after.
TEST(Terminal, TextInTheDescriptionsModesNeverReachesTheScreen) {
  testing_support::TerminfoFixture fixture;
  testing_support::ScopedEnv term("TERM", "torvanel-test-text");
  Pty pty;
  testkit::Vt vt;
  Screen screen;
  screen.Write("menu");
  screen.Move(3, 5);
  {
    Terminal terminal(pty.slave(), pty.slave());
    terminal.Flush(screen);
    terminal.Lend(screen);
    terminal.Reclaim(screen);
    terminal.Close(screen);
  }
  const std::string bytes = pty.Output();
  EXPECT_EQ(bytes.find("TEXT"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[?1h\x1b="), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[?1l\x1b>"), std::string::npos);
  vt.Feed(bytes);
  EXPECT_EQ(vt.At(1, 1).glyph, "m");
  EXPECT_EQ(vt.At(1, 4).glyph, "u");
  EXPECT_EQ(vt.row(), 3);
  EXPECT_EQ(vt.column(), 5);
}

// A lone Esc waits for the rest of a sequence before it counts as the Esc
// key: 30 ms, or 100 ms over a remote link (SSH_CONNECTION set), where the
// bytes of one key may come further apart. (Only the least wait is
// checked: a loaded machine may make it longer, never shorter.)
TEST(Terminal, ALoneEscWaitsLongerOverARemoteLink) {
  struct Case {
    const char* ssh_connection;
    std::chrono::milliseconds wait;
  };
  for (const Case& c : {Case{nullptr, std::chrono::milliseconds(30)},
                        Case{"192.0.2.1 50000 192.0.2.2 22", std::chrono::milliseconds(100)}}) {
    SCOPED_TRACE(c.ssh_connection ? "over ssh" : "local");
    testing_support::ScopedEnv ssh("SSH_CONNECTION", c.ssh_connection);
    Pty pty;
    Screen screen;
    Terminal terminal(pty.slave(), pty.slave());
    const auto typed = pty.Type("\x1b");
    const Keyboard keyboard = WaitForKeys(terminal, screen, 1);
    const auto decided = std::chrono::steady_clock::now();
    EXPECT_EQ(Keyboard(keyboard).Take(), "\x1b");
    EXPECT_GE(decided - typed, c.wait);
    terminal.Close(screen);
  }
}

TEST(Terminal, ReadsNoMoreThanTheKeyboardHasRoomFor) {
  Pty pty;
  Screen screen;
  Terminal terminal(pty.slave(), pty.slave());
  pty.Type(std::string(1000, 'k'));
  Keyboard keyboard = WaitForKeys(terminal, screen, Keyboard::kCapacity);
  EXPECT_EQ(keyboard.Size(), Keyboard::kCapacity);
  // The rest waits in the terminal, and comes as room is made: once half
  // the keyboard is free, in one read, not a read for every key taken.
  for (int i = 0; i < 100; ++i) keyboard.Take();
  terminal.Collect(keyboard);
  EXPECT_EQ(keyboard.Size(), Keyboard::kCapacity - 100);
  for (int i = 0; i < 100; ++i) keyboard.Take();
  terminal.Collect(keyboard);
  EXPECT_EQ(keyboard.Size(), Keyboard::kCapacity);
  int queued = 0;
  ioctl(pty.slave(), FIONREAD, &queued);
  EXPECT_EQ(queued, 1000 - 456);
  terminal.Close(screen);
}

TEST(Terminal, InterruptSignalsAreCtrlBreakAndEndSignalsEndTheProgram) {
  Pty pty;
  Screen screen;
  Terminal terminal(pty.slave(), pty.slave());
  Keyboard keyboard;
  terminal.Bind(keyboard);
  raise(SIGINT);
  EXPECT_TRUE(keyboard.BreakPending());  // at once, from the handler
  // A break is delivered once; SIGQUIT is another, on a keyboard of its own.
  Keyboard later;
  terminal.Bind(later);
  terminal.Collect(later);
  EXPECT_FALSE(later.BreakPending());
  raise(SIGQUIT);
  terminal.Collect(later);
  EXPECT_TRUE(later.BreakPending());

  raise(SIGTERM);
  try {
    terminal.Collect(keyboard);
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.signal, SIGTERM);
  }
  terminal.Close(screen);
}

TEST(Terminal, HangupEndsTheProgramAsSighupAndCloseStillReturns) {
  Pty pty;
  Screen screen;
  Terminal terminal(pty.slave(), pty.slave());
  pty.HangUp();
  Keyboard keyboard;
  try {
    terminal.Wait(keyboard, screen);
    terminal.Wait(keyboard, screen);
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.signal, SIGHUP);
  }
  terminal.Close(screen);
}

TEST(Terminal, TooSmallShowsANoticeThenRepaintsWhenLargeEnough) {
  Pty pty;
  testkit::Vt vt(testkit::kXtermAbilities);  // TERM=xterm
  Screen screen;
  screen.Write("PICTURE");
  Terminal terminal(pty.slave(), pty.slave());
  terminal.Flush(screen);
  vt.Feed(pty.Output());
  pty.Resize(20, 60);
  raise(SIGWINCH);
  terminal.Flush(screen);
  const std::string notice = pty.Output();
  EXPECT_NE(notice.find("needs a terminal of at least 80 x 25"), std::string::npos);
  EXPECT_EQ(notice.find("PICTURE"), std::string::npos);
  vt.Feed(notice);
  screen.Write(" more");
  terminal.Flush(screen);
  EXPECT_EQ(pty.Output(), "");  // nothing is drawn while too small
  pty.Resize(30, 100);
  raise(SIGWINCH);
  terminal.Flush(screen);
  // The whole screen again, the notice gone.
  vt.Feed(pty.Output());
  EXPECT_EQ(testkit::Differences(vt, screen.memory(), console::GlyphUtf8), 0);
  terminal.Close(screen);
}

TEST(Terminal, LendGivesTheUsersModesAndReclaimDoesNotRepaint) {
  Pty pty;
  const termios before = pty.Modes();
  Screen screen;
  screen.Write("menu");
  Terminal terminal(pty.slave(), pty.slave());
  terminal.Flush(screen);
  pty.Output();
  screen.ShowCursor(true);
  terminal.Lend(screen);
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  const std::string lent = pty.Output();
  EXPECT_NE(lent.find("\x1b[?7h"), std::string::npos);
  EXPECT_NE(lent.find("\x1b[?25h"), std::string::npos);
  raise(SIGINT);  // the child's, not ours
  screen.ShowCursor(false);
  terminal.Reclaim(screen);
  EXPECT_FALSE(SameModes(pty.Modes(), before));
  pty.Output();
  Keyboard keyboard;
  terminal.Collect(keyboard);
  EXPECT_FALSE(keyboard.BreakPending());
  terminal.Flush(screen);
  EXPECT_EQ(pty.Output(), "");  // what the child wrote stays
  screen.Move(25, 1);
  screen.Write("P");
  terminal.Flush(screen);
  const std::string after = pty.Output();
  EXPECT_NE(after.find("\x1b[25H\x1b[0;37;40mP"), std::string::npos) << after;
  terminal.Close(screen);
}

// The modes that bytes leave a terminal in, read as a terminal reads them
// (only what a command may set): each ANSI mode ("4") and DEC private mode
// ("?1049") by its last set or reset ("h" or "l"); the keypad ("=" or
// ">"); the character set designated as G0 ("G0": its final byte) and the
// set in use ("shift": "SO" or "SI"); the scroll region ("region": its
// parameters, "" for the whole screen); the last SGR ("sgr": its
// parameters); the window title ("title": "set" by OSC 0 or 2, "pushed"
// or "popped" by the title stack).
std::map<std::string, std::string> ModesLeft(std::string_view bytes) {
  std::map<std::string, std::string> modes;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char b = bytes[i++];
    if (b == '\x0e' || b == '\x0f') {
      modes["shift"] = b == '\x0e' ? "SO" : "SI";
      continue;
    }
    if (b != '\x1b' || i >= bytes.size()) continue;
    const char kind = bytes[i++];
    if (kind == '=' || kind == '>') {
      modes["keypad"] = std::string(1, kind);
    } else if ((kind == '(' || kind == ')') && i < bytes.size()) {
      modes[kind == '(' ? "G0" : "G1"] = std::string(1, bytes[i++]);
    } else if (kind == ']') {
      const std::size_t end = bytes.find_first_of("\x07\x1b", i);
      const std::string_view osc = bytes.substr(i, end - i);
      if (osc.starts_with("0;") || osc.starts_with("2;")) modes["title"] = "set";
      i = end == std::string_view::npos ? bytes.size() : end + (bytes[end] == '\x1b' ? 2 : 1);
    } else if (kind == '[') {
      std::string prefix;
      if (i < bytes.size() && bytes[i] == '?') prefix = bytes[i++];
      const std::size_t start = i;
      while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
      if (i >= bytes.size()) break;
      const std::string parameters(bytes.substr(start, i - start));
      const char final = bytes[i++];
      if (final == 'h' || final == 'l') {
        std::size_t from = 0;
        for (std::size_t semi; from <= parameters.size(); from = semi + 1) {
          semi = parameters.find(';', from);
          if (semi == std::string::npos) semi = parameters.size();
          modes[prefix + parameters.substr(from, semi - from)] = std::string(1, final);
        }
      } else if (final == 'r' && prefix.empty()) {
        modes["region"] = parameters;
      } else if (final == 'm' && prefix.empty()) {
        modes["sgr"] = parameters;
      } else if (final == 't' && (parameters.starts_with("22;") || parameters.starts_with("23;"))) {
        modes["title"] = parameters.starts_with("22;") ? "pushed" : "popped";
      }
    }
  }
  return modes;
}

// Whatever a command leaves set, the program puts back: on the way back
// to it, and when it ends while the command still has the terminal. Each
// row is a command that sets one mode, and the mode as the terminal is
// left. (A terminal without a description, so that nothing of the
// program's keypad mode hides the reset.)
TEST(Terminal, EveryModeACommandLeavesSetIsPutBack) {
  struct Case {
    const char* what;
    const char* sent;   // by the command
    const char* mode;   // as ModesLeft names it
    const char* back;   // the program's again
    const char* ended;  // the user's again, after an end while lent
  };
  const Case cases[] = {
      {"the alternate screen", "\x1b[?1049h", "?1049", "l", "l"},
      {"left and right margins", "\x1b[?69h\x1b[10;70s", "?69", "l", "l"},
      {"a scroll region", "\x1b[3;12r", "region", "", ""},
      {"origin mode", "\x1b[?6h", "?6", "l", "l"},
      {"insert mode", "\x1b[4h", "4", "l", "l"},
      {"the keyboard locked", "\x1b[2h", "2", "l", "l"},
      {"new line mode", "\x1b[20h", "20", "l", "l"},
      {"another character set as G0", "\x1b(0", "G0", "B", "B"},
      {"G1 in use", "\x1b)0\x0e", "shift", "SI", "SI"},
      {"application cursor keys", "\x1b[?1h", "?1", "l", "l"},
      {"reverse video", "\x1b[?5h", "?5", "l", "l"},
      {"X10 mouse reports", "\x1b[?9h", "?9", "l", "l"},
      {"mouse reports", "\x1b[?1000h", "?1000", "l", "l"},
      {"mouse button reports", "\x1b[?1002h", "?1002", "l", "l"},
      {"mouse motion reports", "\x1b[?1003h", "?1003", "l", "l"},
      {"focus reports", "\x1b[?1004h", "?1004", "l", "l"},
      {"UTF-8 mouse reports", "\x1b[?1005h", "?1005", "l", "l"},
      {"SGR mouse reports", "\x1b[?1006h", "?1006", "l", "l"},
      {"urxvt mouse reports", "\x1b[?1015h", "?1015", "l", "l"},
      {"bracketed paste", "\x1b[?2004h", "?2004", "l", "l"},
      {"a synchronized update left open", "\x1b[?2026h", "?2026", "l", "l"},
      {"the keypad in application mode", "\x1b=", "keypad", ">", ">"},
      {"a window title of its own", "\x1b]2;CHILD TITLE\x07", "title", "popped", "popped"},
      {"auto-wrap", "\x1b[?7h", "?7", "l", "h"},
      {"the cursor shown", "\x1b[?25h", "?25", "l", "h"},
      {"the cursor hidden", "\x1b[?25l", "?25", "l", "h"},
      {"colours of its own", "\x1b[31;44;5m", "sgr", "0", "0"},
  };
  testing_support::ScopedEnv term("TERM", "no-such-terminal");
  for (const Case& c : cases) {
    ASSERT_NE(ModesLeft(c.sent).count(c.mode), 0u) << c.what << ": the command's bytes do not set " << c.mode;
    for (const bool end : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (end ? ", then an end while lent" : ", then back to the program"));
      Pty pty;
      Screen screen;
      screen.Write("menu");
      Terminal terminal(pty.slave(), pty.slave());
      terminal.Flush(screen);
      screen.ShowCursor(true);
      terminal.Lend(screen);
      ASSERT_EQ(write(pty.slave(), c.sent, std::strlen(c.sent)), static_cast<ssize_t>(std::strlen(c.sent)));
      if (end) {
        terminal.Close(screen);
      } else {
        screen.ShowCursor(false);
        terminal.Reclaim(screen);
      }
      pty.Output();
      EXPECT_EQ(ModesLeft(pty.out())[c.mode], end ? c.ended : c.back);
      terminal.Close(screen);
    }
  }
}

// The window resized while a command has the terminal, or while the page
// it left waits for the user's answer (a prompt on it): what the command
// wrote stays, at any size. Nothing is drawn over it or cleared, no notice
// takes its place, keys count and what the program writes (the prompt)
// goes over the page as it stands. Once the user has answered on it
// (ChildPageDone), the size is looked at as usual: the whole screen drawn
// again, or the notice while too small, keys then not acted on.
TEST(Terminal, AResizeOverACommandsPageWaitsForTheAnswer) {
  struct Case {
    const char* name;
    bool while_lent;  // else while the prompt waits
    int rows, columns;
    bool back;  // made 80 x 25 again before the answer
  };
  const Case cases[] = {
      {"smaller and back while the command runs", true, 20, 60, true},
      {"larger and back while the command runs", true, 30, 100, true},
      {"smaller while the command runs", true, 20, 60, false},
      {"smaller and back while the prompt waits", false, 20, 60, true},
      {"larger and back while the prompt waits", false, 30, 100, true},
      {"smaller while the prompt waits", false, 20, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    testkit::Vt vt(testkit::kXtermAbilities);  // TERM=xterm
    Screen screen;
    screen.Write("menu");
    Terminal terminal(pty.slave(), pty.slave());
    terminal.Flush(screen);
    screen.Clear();
    terminal.Lend(screen);
    vt.Feed(pty.Output());
    // The command's text, which the screen memory does not hold.
    const std::string child = "child's text";
    ASSERT_EQ(write(pty.slave(), child.data(), child.size()), static_cast<ssize_t>(child.size()));
    vt.Feed(pty.Output());
    Keyboard keyboard;
    const auto resize = [&] {
      pty.Resize(c.rows, c.columns);
      raise(SIGWINCH);
      terminal.Attend(keyboard);
      if (c.back) {
        pty.Resize(25, 80);
        raise(SIGWINCH);
        terminal.Attend(keyboard);
      }
    };
    if (c.while_lent) resize();
    terminal.Reclaim(screen);
    screen.Move(25, 1);
    screen.Write("PROMPT");
    terminal.Flush(screen);
    // The prompt over the page, no more.
    const std::string prompt = pty.Output();
    vt.Feed(prompt);
    EXPECT_NE(prompt.find("PROMPT"), std::string::npos);
    EXPECT_EQ(prompt.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(prompt.find("needs a terminal"), std::string::npos);
    if (!c.while_lent) resize();
    terminal.Flush(screen);
    EXPECT_EQ(pty.Output(), "");
    pty.Type("x\r");
    keyboard = WaitForKeys(terminal, screen, 2);
    EXPECT_EQ(keyboard.Take(), "x");
    EXPECT_EQ(keyboard.Take(), "\r");
    screen.Move(25, 7);
    screen.Write("x");
    terminal.Flush(screen);
    const std::string echo = pty.Output();
    vt.Feed(echo);
    EXPECT_NE(echo.find('x'), std::string::npos);
    EXPECT_LT(echo.size(), 40u) << echo;
    terminal.ChildPageDone();
    screen.Move(1, 1);
    screen.Write("MENU AGAIN");
    terminal.Flush(screen);
    const std::string after = pty.Output();
    if (c.back) {
      EXPECT_NE(after.find("\x1b[2J"), std::string::npos);
      EXPECT_NE(after.find("MENU AGAIN"), std::string::npos);
      // Every cell: the command's text and the prompt are gone.
      vt.Feed(after);
      EXPECT_EQ(testkit::Differences(vt, screen.memory(), console::GlyphUtf8), 0);
    } else {
      EXPECT_NE(after.find("needs a terminal of at least 80 x 25"), std::string::npos);
      EXPECT_EQ(after.find("MENU AGAIN"), std::string::npos);
      pty.Type("q");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      terminal.Collect(keyboard);
      EXPECT_TRUE(keyboard.Empty());  // not acted on
    }
    terminal.Close(screen);
  }
}

// While a command has the terminal, the program does not read it, but a
// hangup still ends the program; and the interrupt signals, the command's
// while it runs, are the program's break again once it is back.
TEST(Terminal, AHangupWhileLentEndsTheProgram) {
  Pty pty;
  Screen screen;
  Terminal terminal(pty.slave(), pty.slave());
  terminal.Lend(screen);
  pty.HangUp();
  Keyboard keyboard;
  try {
    terminal.Attend(keyboard);
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.signal, SIGHUP);
  }
  terminal.Close(screen);
}

TEST(Terminal, TheInterruptSignalsComeBackWithTheTerminal) {
  for (const int signal : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    Pty pty;
    Screen screen;
    Terminal terminal(pty.slave(), pty.slave());
    Keyboard keyboard;
    terminal.Bind(keyboard);
    terminal.Lend(screen);
    raise(signal);
    terminal.Attend(keyboard);
    EXPECT_FALSE(keyboard.BreakPending());
    terminal.Reclaim(screen);
    raise(signal);
    terminal.Collect(keyboard);
    EXPECT_TRUE(keyboard.BreakPending());
    terminal.Close(screen);
  }
}

// Some text shown in colours, then the page cleared to light grey on black
// in the screen memory (not yet shown), as before a command and at the exit.
void ShowThenClearToPcBlack(Terminal& terminal, Screen& screen) {
  screen.SetColours(14, 1);
  screen.Write("menu");
  terminal.Flush(screen);
  screen.SetColours(7, 0);
  screen.Clear();
}

// What a child writes while it has the terminal: plain text in the colours
// the program set before lending it (light grey on black, the page just
// cleared in them), sent in the colour form the screen is drawn in; the
// child's own colours are its own. Where the program does not write
// afterwards, the child's text stays, also once the terminal is given back.
TEST(Terminal, AChildWritesInTheProgramsColoursInTheTerminalsColourForm) {
  struct Case {
    const char* colorterm;
    const char* colours;  // the colours in force for the child
  };
  for (const Case& c :
       {Case{nullptr, "\x1b[0;37;40m"}, Case{"truecolor", "\x1b[0;38;2;170;170;170m\x1b[48;2;0;0;0m"}}) {
    SCOPED_TRACE(c.colorterm != nullptr ? c.colorterm : "16 colours");
    testing_support::ScopedEnv colorterm("COLORTERM", c.colorterm);
    Pty pty;
    testkit::Vt vt(testkit::kXtermAbilities);  // TERM=xterm
    Screen screen;
    Terminal terminal(pty.slave(), pty.slave());
    ShowThenClearToPcBlack(terminal, screen);
    screen.ShowCursor(true);
    terminal.Lend(screen);
    const std::string lent = pty.Output();
    EXPECT_NE(lent.find(c.colours), std::string::npos) << testing::PrintToString(lent);
    vt.Feed(lent);

    const std::string child = "plain\r\n\x1b[31mred\x1b[0mown\r\n";
    ASSERT_EQ(write(pty.slave(), child.data(), child.size()), static_cast<ssize_t>(child.size()));
    screen.ShowCursor(false);
    terminal.Reclaim(screen);
    screen.Move(25, 1);
    screen.SetColours(14, 4);
    screen.Write(" Press Return... ");
    terminal.Flush(screen);
    terminal.Close(screen);
    vt.Feed(pty.Output());

    const auto cell = [&](int row, int column) {
      const testkit::Cell& at = vt.At(row, column);
      return at.glyph + " " + std::to_string(at.fg) + "/" + std::to_string(at.bg);
    };
    EXPECT_EQ(cell(1, 1), "p 7/0");
    EXPECT_EQ(cell(1, 5), "n 7/0");
    EXPECT_EQ(cell(2, 1), "r 4/0");                 // the child's red on the black in force
    EXPECT_EQ(cell(2, 4), "o -1/-1");               // after its own reset: the terminal's colours
    EXPECT_TRUE(vt.Shows(1, 6, " ", 7, 0, false));  // the page cleared before the command
    EXPECT_EQ(cell(25, 2), "P 14/4");
  }
}

// The program's end on a page it has just cleared (the exit after Q) gives
// the terminal back erased in its own colours, the cursor at the top left;
// any other end leaves the PC's page as it stands.
TEST(Terminal, AnEndOnAClearedPageLeavesTheScreenEmptyInTheTerminalsColours) {
  for (const bool cleared : {true, false}) {
    SCOPED_TRACE(cleared ? "cleared" : "not cleared");
    Pty pty;
    testkit::Vt vt(testkit::kXtermAbilities);  // TERM=xterm
    Screen screen;
    {
      Terminal terminal(pty.slave(), pty.slave());
      ShowThenClearToPcBlack(terminal, screen);
      terminal.Close(screen, cleared);
    }
    vt.Feed(pty.Output());
    int pc_black = 0, own = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const testkit::Cell& at = vt.At(row, column);
        EXPECT_EQ(at.glyph, " ");
        pc_black += at.bg == 0;  // (a blank's foreground does not show)
        own += at.fg == -1 && at.bg == -1;
      }
    }
    EXPECT_EQ(cleared ? own : pc_black, 2000);
    EXPECT_EQ(vt.row(), 1);
    EXPECT_EQ(vt.column(), 1);
    EXPECT_TRUE(vt.cursor_shown());
    EXPECT_EQ(vt.pen(), testkit::Cell{});  // the terminal's own colours in force
  }
}

TEST(Terminal, UsableNeedsATerminalOnBothSides) {
  // The test runner's own descriptors are whatever they are; a pipe on
  // standard input is never usable.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(0);
  dup2(fds[0], 0);
  std::string problem;
  try {
    Terminal::CheckUsable();
  } catch (const console::Failure& failure) {
    problem = failure.what;
  }
  EXPECT_EQ(problem, "standard input is not a terminal; run it in a terminal, not redirected");
  dup2(saved, 0);
  close(saved);
  close(fds[0]);
  close(fds[1]);
}

// A description whose first line never ends (a sparse file of a terabyte)
// keeps the program reading; the terminal is attended to all the while. A
// Ctrl+\ typed meanwhile ends the program at the next write, without a key
// after it; SIGTERM and a hangup end it at once. (Reading it all would take
// the watchdog's minute many times over.)
TEST(Terminal, AnEndlessDescriptionLineIsLeftByABreakAnEndOrAHangup) {
  struct Case {
    const char* name;
    int status;
    int signal;
  };
  for (const Case& c : {Case{"Ctrl+\\", 0, 0}, Case{"SIGTERM", 0, SIGTERM}, Case{"hangup", 0, SIGHUP}}) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    {
      const int fd = open("3.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0);
      close(fd);
    }
    testing_support::Watchdog watchdog;
    Pty pty;
    Terminal terminal(pty.slave(), pty.slave());
    console::Session session(terminal);
    std::thread outside([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (c.signal == SIGTERM) {
        kill(getpid(), SIGTERM);
      } else if (c.signal == SIGHUP) {
        pty.HangUp();
      } else {
        pty.Type("\x1c");
      }
    });
    const std::optional<ProgramEnd> end = session.Run([] { install::ShowItem("3"); });
    outside.join();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, c.status);
    EXPECT_EQ(end->signal, c.signal);
    terminal.Close(session.screen());
  }
}

}  // namespace
