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
  const auto F = [&](const std::string& name) -> Figure& {
    return bench::F(program.prefix + terminal.prefix + name);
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
  // One screen: its bytes from `from` to `to`, its bound, and the times.
  const auto screen = [&](const std::string& name, std::size_t from, std::size_t to,
                          Pty::Clock::time_point asked, bool key) {
    vt.Feed(std::string_view(c.out()).substr(from, to - from));
    const std::size_t bound = PaintBound(vt, terminal.bound);
    F("walk bytes " + name).Add(static_cast<double>(to - from));
    F("walk bound " + name).Add(static_cast<double>(bound));
    F("walk line ms " + name).Add(LineMs(c, from, to, asked, key));
    F("walk line bound ms " + name).Add((key ? kByteMs : 0) + static_cast<double>(bound) * kByteMs);
    if (screens != nullptr) screens->push_back(vt);
    return bound;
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
  const std::size_t loading_bound = screen("loading line", from, menu, sent, true);
  const std::size_t menu_bound = screen("menu", menu, c.out().size(), sent, false);
  // Until the menu is complete after M: both paints.
  F("walk line ms M to the menu").Add(LineMs(c, from, c.out().size(), sent, true));
  F("walk line bound ms M to the menu")
      .Add(kByteMs + static_cast<double>(loading_bound + menu_bound) * kByteMs);

  for (const auto& [key, name] :
       {std::pair{"3", "item panel (3.TXT)"}, std::pair{"n", "menu after N"},
        std::pair{"6", "item panel, 1-line description"}, std::pair{"y", "path-field screen"}}) {
    std::tie(from, sent) = step(key);
    screen(name, from, c.out().size(), sent, true);
  }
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

  double bytes = 0, bound = 0;
  for (const std::string& name : WalkScreens()) {
    bytes += F("walk bytes " + name).values.back();
    bound += F("walk bound " + name).values.back();
  }
  F("walk bytes whole walk").Add(bytes);
  F("walk bound whole walk").Add(bound);
}

}  // namespace bench
