// The walk through the sample disk as a user takes it, every screen a whole
// paint: each paint's bytes beside its bound (bound.h), and the time until
// it is complete over a 9,600-baud line beside the time of the bound's
// bytes.
//
// The line: the pseudo-terminal is set to 9,600 baud, which it reports but
// does not enforce (it takes bytes as fast as they come), so the line is
// modelled on what is read from it: each byte takes 10 bit times (1.04 ms,
// 8 data bits with a start and a stop bit) and leaves when it has been
// written and the byte before it has left. A screen is complete when its
// last byte has left. The key that asks for a screen crosses the line
// first (one byte), in both times.
#include "walk.h"

#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "bench.h"
#include "bound.h"
#include "figures.h"
#include "session.h"

namespace bench {

namespace {

constexpr double kByteMs = 10.0 / 9600.0 * 1000.0;  // one byte on the line
constexpr std::string_view kFrameStart = "\x1b[?2026h";

void WriteText(const std::string& path, std::string_view text, std::filesystem::perms perms) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw Failure("cannot write " + path);
  out.close();
  std::filesystem::permissions(path, perms);
}

// A copy of the sample disk in `dir`, with item 6's description one line
// long and a command interpreter that ends at once.
void MakeWalkDisk(const std::string& sample, const std::string& dir) {
  std::error_code error;
  std::filesystem::copy(sample, dir, std::filesystem::copy_options::recursive, error);
  if (error)
    throw Failure("cannot copy the sample disk " + sample + " (give --sample DIR): " + error.message());
  using std::filesystem::perms;
  WriteText(dir + "/6.TXT", "The whole description of this program is one line.\r\n",
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  WriteText(dir + "/command", "#!/bin/sh\nexit 0\n",
            perms::owner_all | perms::group_read | perms::others_read);
}

// When the bytes from `from` to `to` of what was read have all crossed the
// line, in ms after `asked`.
double LineMs(const Pty& c, std::size_t from, std::size_t to, Pty::Clock::time_point asked, bool key) {
  double left = key ? kByteMs : 0;  // when the line is free, ms after `asked`
  std::size_t begin = 0;
  for (const Pty::Arrival& arrival : c.arrivals()) {
    const std::size_t start = std::max(begin, from), end = std::min(arrival.end, to);
    begin = arrival.end;
    if (end <= start) continue;
    left = std::max(left, Ms(arrival.at - asked)) + static_cast<double>(end - start) * kByteMs;
  }
  return left;
}

}  // namespace

const std::vector<std::string>& WalkScreens() {
  static const std::vector<std::string> screens = {"how-to-use (first screen)",
                                                   "offers",
                                                   "loading line",
                                                   "menu",
                                                   "item panel (3.TXT)",
                                                   "menu after N",
                                                   "item panel, 1-line description",
                                                   "path-field screen",
                                                   "menu after the command"};
  return screens;
}

namespace {

// The bounds of the screens walked, worked out once the runs are over (so
// that working them out does not load the machine while it is measured),
// and each screen's once.
std::vector<std::function<void()>> g_pending;

// Each screen walked, kept once, with its bound once worked out.
struct Walked {
  BoundScreen screen;
  BoundTerminal terminal;
  std::optional<std::size_t> bound;
};

// The screen as the figures keep it until the bounds are worked out.
Walked& Keep(const Vt& vt, const BoundTerminal& terminal) {
  static std::map<std::string, Walked> kept;
  BoundScreen screen = BoundScreen::Of(vt);
  std::string key = screen.Key();
  key += terminal.erase ? 'e' : '-';
  key += terminal.blink_on_blanks ? 'b' : '-';
  return kept.try_emplace(std::move(key), Walked{screen, terminal, std::nullopt}).first->second;
}

std::size_t BoundOf(Walked& walked) {
  if (!walked.bound) walked.bound = PaintBound(walked.screen, walked.terminal);
  return *walked.bound;
}

}  // namespace

void SettleWalkBounds() {
  for (const auto& work : g_pending) work();
  g_pending.clear();
}

int CellsDiffering(const Vt& one, const Vt& other) {
  int differing = 0;
  for (int r = 1; r <= Vt::kRows; ++r) {
    for (int c = 1; c <= Vt::kColumns; ++c) {
      const Cell& cell = other.At(r, c);
      if (!one.Shows(r, c, cell.glyph, cell.fg, cell.bg, cell.blink)) ++differing;
    }
  }
  return differing;
}

void Walk(const Setup& setup, const WalkTerminal& terminal, const Program& program,
          std::vector<Vt>* screens) {
  // (Kept by the bounds worked out later.)
  const auto F = [prefix = program.prefix + terminal.prefix](const std::string& name) -> Figure& {
    return bench::F(prefix + name);
  };
  const std::string dir = setup.scratch + "/walk";
  std::filesystem::remove_all(dir);
  MakeWalkDisk(setup.sample, dir);
  std::vector<std::string> environment = Environment(setup, dir);
  for (std::string& variable : environment) {
    if (variable.rfind("TERM=", 0) == 0) variable = std::string("TERM=") + terminal.term;
  }

  Pty c;
  c.SetSpeed(B9600);
  c.Start({program.menu}, environment, dir);
  Vt vt(terminal.abilities);
  // One screen: its bytes from `from` to `to` and their time; its bound
  // and the bound's time once the runs are over.
  const auto screen = [&](const std::string& name, std::size_t from, std::size_t to,
                          Pty::Clock::time_point asked, bool key) {
    vt.Feed(std::string_view(c.out()).substr(from, to - from));
    F("walk bytes " + name).Add(static_cast<double>(to - from));
    F("walk line ms " + name).Add(LineMs(c, from, to, asked, key));
    g_pending.push_back([F, name, key, walked = &Keep(vt, terminal.bound)] {
      const double bytes = static_cast<double>(BoundOf(*walked));
      F("walk bound " + name).Add(bytes);
      F("walk line bound ms " + name).Add((key ? kByteMs : 0) + bytes * kByteMs);
    });
    if (screens != nullptr) screens->push_back(vt);
  };
  Expect(c.ReadAnswer(kStartQuietMs, kLimitMs), "the program wrote nothing");
  screen(WalkScreens()[0], 0, c.out().size(), c.start(), false);

  const auto step = [&](std::string_view key) {
    const std::size_t from = c.out().size();
    const auto sent = c.Type(key);
    Expect(c.ReadAnswer(kQuietMs, kLimitMs), "no answer to a key");
    return std::pair{from, sent};
  };
  auto [from, sent] = step(" ");
  screen("offers", from, c.out().size(), sent, true);

  // M: the loading line, then the menu (the last frame of the answer).
  std::tie(from, sent) = step("M");
  const std::size_t menu = c.out().rfind(kFrameStart);
  Expect(menu != std::string::npos && menu > from, "the loading line and the menu are not two frames");
  screen("loading line", from, menu, sent, true);
  screen("menu", menu, c.out().size(), sent, false);
  // Until the menu is complete after M: both paints.
  F("walk line ms M to the menu").Add(LineMs(c, from, c.out().size(), sent, true));
  g_pending.push_back([F] {
    F("walk line bound ms M to the menu")
        .Add(kByteMs +
             (F("walk bound loading line").values.back() + F("walk bound menu").values.back()) * kByteMs);
  });

  for (const auto& [key, name] :
       {std::pair{"3", "item panel (3.TXT)"}, std::pair{"n", "menu after N"},
        std::pair{"6", "item panel, 1-line description"}, std::pair{"y", "path-field screen"}}) {
    std::tie(from, sent) = step(key);
    screen(name, from, c.out().size(), sent, true);
  }
  // A long path typed and taken back (item 6's default is 9 characters):
  // the bytes a key costs from 20 characters on, and a Backspace.
  const std::size_t before_keys = c.out().size();
  for (int k = 0; k < 26; ++k) {
    std::tie(from, sent) = step(std::string(1, static_cast<char>('a' + k)));
    if (k + 10 >= 20) F("walk path key bytes").Add(static_cast<double>(c.out().size() - from));
  }
  for (int k = 0; k < 26; ++k) {
    std::tie(from, sent) = step("\x7f");
    if (k < 16) F("walk path backspace bytes").Add(static_cast<double>(c.out().size() - from));
  }
  vt.Feed(std::string_view(c.out()).substr(before_keys));
  // The destination accepted: the command runs, then the Return prompt.
  std::tie(from, sent) = step("\r");
  if (c.out().find("Press Return", from) == std::string::npos)
    Expect(c.ReadUntil("Press Return", from, kQuietMs, kLimitMs * 6), "no Return prompt");
  vt.Feed(std::string_view(c.out()).substr(from));
  std::tie(from, sent) = step("\r");
  screen("menu after the command", from, c.out().size(), sent, true);
  c.Type("q");
  const int status = c.Finish(kLimitMs).status;
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the program did not end with status 0");

  double bytes = 0;
  for (const std::string& name : WalkScreens()) bytes += F("walk bytes " + name).values.back();
  F("walk bytes whole walk").Add(bytes);
  g_pending.push_back([F] {
    double bound = 0;
    for (const std::string& name : WalkScreens()) bound += F("walk bound " + name).values.back();
    F("walk bound whole walk").Add(bound);
  });
}

}  // namespace bench
