// torvanel-bench: what the menu costs a user's terminal, processor and
// memory, measured on the built program in an 80 x 25 pseudo-terminal of
// its own, side by side with `dialog` on the closest tasks. It prints one
// line per figure (median, minimum and maximum over the runs) and never
// judges a figure by failing.
//
//   torvanel-bench [--menu PATH] [--runs N] [--keys N] [--big-runs N]
//                  [--no-big] [--no-dialog] [--dump]
//
// --dump shows on standard error what the program sent for every key.

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "testkit/pty.h"
#include "testkit/vt.h"

namespace bench {
namespace {

using testkit::Cell;
using testkit::Pty;
using testkit::Vt;
using Clock = Pty::Clock;

// Converting through a double keeps the fraction, so 1500 microseconds give 1.5 and not 1; the
// latencies reported here are often well below a millisecond.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// How long the program must stay silent before its answer counts as
// complete; the silence itself is never counted in a time.
constexpr int kQuietMs = 50;
// A start-up counts as complete after a longer silence, as a loaded machine
// may pause a program between the writes of its first screen.
constexpr int kStartQuietMs = 250;
// MeasureIdle divides by this length to get a rate per second, and Report prints it in whole
// seconds, so keep it a multiple of 1000.
constexpr int kIdleMs = 2000;
// The longest wait for an answer before a session is given up. Waits that cover a whole command or
// the 1 GiB description use six times this, two minutes.
constexpr int kLimitMs = 20000;

using testkit::Failure;

// ---- Figures ----

struct Figure {
  // Kept in the order of measurement: Main takes the last element as the newest run's size, so
  // sorting must happen on a copy, as Sorted() does.
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  bool empty() const { return values.empty(); }
  std::vector<double> Sorted() const {
    std::vector<double> s = values;
    std::sort(s.begin(), s.end());
    return s;
  }
  // With an even count this is the mean of the two middle values: 1, 2, 4, 8 gives (2 + 4) / 2 =
  // 3. An empty figure gives NAN, which Verdict turns into no verdict at all.
  double Median() const {
    const auto s = Sorted();
    if (s.empty()) return NAN;
    const std::size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return values.empty() ? NAN : *std::min_element(values.begin(), values.end()); }
  double Max() const { return values.empty() ? NAN : *std::max_element(values.begin(), values.end()); }
  // Nearest rank, without interpolation: the result is a value that was really measured. For p =
  // 99 and 20 values the rank is ceil(19.8) = 20, the maximum; with 100 values it is 99, the
  // second largest. The clamp keeps p = 0 from reaching before the first element.
  double Percentile(double p) const {
    const auto s = Sorted();
    if (s.empty()) return NAN;
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(s.size())));
    return s[std::clamp<std::size_t>(rank, 1, s.size()) - 1];
  }
};

// Every session adds to this map and Report reads it, joined only by the name's spelling. Looking
// up an unknown name creates an empty figure, so a mistyped name shows up as "(not measured)" and
// not as an error. References from F stay valid while other names are added, as a std::map never
// moves its nodes.
std::map<std::string, Figure> g_figures;
Figure& F(const std::string& name) { return g_figures[name]; }

void PrintFigure(const char* label, const Figure& f, const char* unit, int decimals, const std::string& note = "") {
  if (f.empty()) {
    std::printf("  %-46s (not measured)\n", label);
    return;
  }
  // Each ".*" takes its precision from the `decimals` argument before the value, so the two must
  // stay paired in this order.
  std::printf("  %-46s median %10.*f  min %10.*f  max %10.*f %-3s %s\n", label, decimals, f.Median(), decimals,
              f.Min(), decimals, f.Max(), unit, note.c_str());
}

void PrintLatency(const char* label, const Figure& f, const std::string& note = "") {
  if (f.empty()) {
    std::printf("  %-46s (not measured)\n", label);
    return;
  }
  std::printf("  %-46s median %8.3f  p99 %8.3f  min %8.3f  max %8.3f ms  (n=%zu) %s\n", label, f.Median(),
              f.Percentile(99), f.Min(), f.Max(), f.values.size(), note.c_str());
}

// A NAN on either side gives an empty text. Callers use this on purpose: a limit of NAN means that
// the ratio is shown without a target.
std::string Verdict(double value, double limit) {
  if (std::isnan(value) || std::isnan(limit)) return "";
  char text[96];
  std::snprintf(text, sizeof text, "%s (target <= %.3g)", value <= limit ? "meets" : "MISSES", limit);
  return text;
}

// For 120 against 100 with a limit of 1.5 the text after `what` is "1.200  meets (target <= 1.5)".
// The division is in floating point, so a missing figure carries through as NAN.
std::string Ratio(const char* what, double ours, double theirs, double limit) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %.3f  %s", what, ours / theirs, Verdict(ours / theirs, limit).c_str());
  return text;
}

// ---- Files ----

void WriteFile(const std::string& path, std::string_view data, mode_t mode = 0644) {
  // The mode counts only when the file is created, and the umask is taken off it; an existing file
  // keeps its permissions and is emptied.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw Failure("cannot create " + path);
  // A short write counts as a failure and is not continued; the descriptor is closed before the
  // throw so that it does not leak.
  const bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  close(fd);
  if (!ok) throw Failure("cannot write " + path);
}

// A name with a slash is returned as it is, without a check. Otherwise the first executable match
// in this process's own PATH wins, and an empty string means that there is none, which Main uses
// to leave dialog out.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The test is <= so that the part after the last colon is searched too. For "/usr/bin:/bin" (13
  // characters) the first part ends at 8 and the second at 13, and then start = 14 ends the loop.
  // Without a colon left, find returns npos and min turns it into the end of the string.
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// ---- A program in a pseudo-terminal ----

// Nanoseconds of processor time the program has used so far.
std::uint64_t RunTimeNs(pid_t pid) {
  char path[64];
  // The first number in schedstat is the time spent on the processor in nanoseconds, far finer
  // than the clock ticks in /proc/PID/stat, which would show most single keys as zero.
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) throw Failure("cannot read the program's run time");
  unsigned long long ns = 0;
  const int got = std::fscanf(f, "%llu", &ns);
  std::fclose(f);
  if (got != 1) throw Failure("cannot read the program's run time");
  return ns;
}

struct Idle {
  std::size_t bytes;
  double cpu_ms_per_s;
};

// The run time is read right before and after the wait, so that only waiting is charged. An
// increase of 1,000,000 ns is 1 ms over 2 s, reported as 0.5 ms per second.
Idle MeasureIdle(Pty& c) {
  const std::uint64_t before = RunTimeNs(c.pid());
  const std::size_t bytes = c.Read(kIdleMs);
  const std::uint64_t after = RunTimeNs(c.pid());
  return {bytes, static_cast<double>(after - before) / 1e6 / (kIdleMs / 1000.0)};
}

// ---- Lower bounds ----

// Bytes of the shortest SGR sequence that turns the colours `from` into
// `to`: only the parameters that change, each as short as it can be.
std::size_t SgrBytes(const Cell& from, const Cell& to) {
  // Equal colours need no sequence at all. This return also keeps the separator count below from
  // starting at zero parameters.
  if (from.SameColours(to)) return 0;
  std::size_t parameters = 0, bytes = 0;
  const auto add = [&](std::size_t length) {
    bytes += length;
    ++parameters;
  };
  if (from.fg != to.fg) add(2);                            // 3x, 9x or 39
  if (from.bg != to.bg) add(2);                            // 4x or 49
  if (from.blink != to.blink) add(to.blink ? 1 : 2);       // 5 or 25
  // A change of foreground and background, such as ESC [ 31;44 m, costs 3 + 4 + 1 = 8 bytes: the
  // fixed part, two parameters of two digits and one separator.
  return 3 + bytes + (parameters - 1);                     // ESC [ ... m and the separators
}

// The least a frame could send to turn `before` into `after`: the glyph of
// every changed cell, the shortest colour change wherever the colours
// change (from those in force), one cursor move of two bytes (CR LF, or
// one byte for a step of one column) to reach each row's first change, at
// least a byte to pass each run of unchanged cells, the cursor placed and
// shown or hidden.
std::size_t FrameBound(const Vt& before, const Vt& after) {
  std::size_t bytes = 0;
  // The pen and the cursor carry over from the earlier screen, as a program may rely on the
  // colours and the position that its last answer left behind.
  Cell pen = before.pen();
  int row = before.row(), column = before.column();
  // Gives the cost of reaching a position from where the cursor stands now: nothing if it is there
  // already, one byte for a neighbouring column, two for anything else. It reads row and column by
  // reference, so it follows the updates made in the loop.
  const auto move = [&](int to_row, int to_column) -> std::size_t {
    if (row == to_row && column == to_column) return 0;
    if (row == to_row && std::abs(column - to_column) == 1) return 1;
    return 2;
  };
  for (int r = 1; r <= Vt::kRows; ++r) {
    for (int c = 1; c <= Vt::kColumns; ++c) {
      const Cell& cell = after.At(r, c);
      if (before.At(r, c) == cell) continue;
      // In the current row a changed cell right after the last one is free to reach, and any gap
      // costs one byte, however wide. From column 1, changes at columns 3, 4 and 9 in the colours
      // in force cost (1 + 1) + (0 + 1) + (1 + 1) = 5 bytes with one-byte glyphs. In another row,
      // move() sets the price.
      bytes += r == row ? (c == column ? 0 : 1) : move(r, c);
      bytes += SgrBytes(pen, cell);
      pen = cell;
      // The size is in bytes, not cells, so a glyph that takes three bytes in UTF-8 counts as
      // three.
      bytes += cell.glyph.size();
      row = r;
      // Writing a glyph moves the cursor one column on. After the last column this is one past the
      // edge, which no cell matches, so the next change is priced as a move.
      column = c + 1;
    }
  }
  // A hidden cursor may stand anywhere, so its place is charged only when the user can see it.
  if (after.cursor_shown()) bytes += move(after.row(), after.column());
  if (after.cursor_shown() != before.cursor_shown()) bytes += 6;  // ESC [ ? 2 5 h/l
  return bytes;
}

// The bound of a whole screen painted from nothing: every glyph, the
// shortest colour change at each change of colours in row order, and one
// cursor move of two bytes (CR LF) per row.
std::size_t ScreenBound(const Vt& screen) {
  std::size_t bytes = 0;
  // Starts from a default Cell, not from the terminal's present colours, since the screen counts
  // as painted from nothing. A screen of 25 rows and 80 columns with one-byte glyphs in the
  // default colours would come to 25 * 2 + 2000 = 2050 bytes.
  Cell pen;
  for (int r = 1; r <= Vt::kRows; ++r) {
    bytes += 2;
    for (int c = 1; c <= Vt::kColumns; ++c) {
      const Cell& cell = screen.At(r, c);
      bytes += SgrBytes(pen, cell) + cell.glyph.size();
      pen = cell;
    }
  }
  return bytes;
}

// Cells where the terminal differs from a PC screen image.
int Differences(const Vt& vt, const std::string& pix) { return testkit::Differences(vt, pix, console::GlyphUtf8); }

// ---- The disk ----

struct Disk {
  // The same image is kept in memory in `pix` and on disk as SCREEN.PIX: the program reads the
  // file, and Differences compares its terminal with the copy here.
  std::string dir;
  std::string pix;
};

// The seed is fixed, so one build draws the same image each time and its byte counts can be
// compared from one start of the benchmark to the next.
std::string MakePix() {
  // Runs of 1 to 12 cells in one colour: text, blocks, shades and frames.
  std::uint32_t seed = 20240917;
  const auto next = [&] {
    // The unsigned arithmetic wraps modulo 2^32, which this kind of generator needs. The result is
    // taken from the upper bits, as the lowest bits of such a sequence repeat after very few
    // steps.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  static constexpr unsigned char kGlyphs[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .:-"
                                             "\xb0\xb1\xb2\xdb\xdc\xdf\xc4\xcd\xb3\xba\xc9\xbb\xc8\xbc\x10\x11\x03\x9c";
  // 80 x 25 = 2000 cells of two bytes each: the character first, then its attribute.
  std::string pix(4000, '\0');
  int i = 0;
  while (i < 2000) {
    const int run = 1 + static_cast<int>(next() % 12);
    // The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and
    // blinking in bit 7, set for about one run in 16. Foreground 14 on background 1 with blinking
    // gives 0x0E | 0x10 | 0x80 = 0x9E.
    const auto attr = static_cast<unsigned char>((next() % 16) | ((next() % 8) << 4) | (next() % 16 == 0 ? 0x80 : 0));
    for (int k = 0; k < run && i < 2000; ++k, ++i) {
      // The glyph changes with every cell while the colour lasts for the whole run. The - 1 leaves
      // out the string's terminating zero, which is not one of the glyphs to draw.
      pix[static_cast<std::size_t>(i) * 2] = static_cast<char>(kGlyphs[next() % (sizeof kGlyphs - 1)]);
      pix[static_cast<std::size_t>(i) * 2 + 1] = static_cast<char>(attr);
    }
  }
  return pix;
}

// The last of the 23 lines carries "(the-end)", the marker DescriptionSession waits for. It must
// stay on the last line alone, or the time would stop before the panel is complete.
std::string Description(int item) {
  std::string text;
  for (int line = 1; line <= 23; ++line) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer,
                  "Program %d, line %2d: what it does and how to use it%s\r\n", item, line,
                  line == 23 ? " (the-end)" : ".");
    text += buffer;
  }
  return text;
}

Disk MakeDisk(const std::string& dir) {
  Disk disk{dir, MakePix()};
  // The result is not looked at here: if the directory could not be made, the first WriteFile
  // throws. Only one level is created, so the parent must exist.
  mkdir(dir.c_str(), 0755);
  WriteFile(dir + "/SCREEN.PIX", disk.pix);
  for (int item = 1; item <= 6; ++item) WriteFile(dir + "/" + std::to_string(item) + ".TXT", Description(item));
  // The command interpreter: nothing to extract, it ends at once.
  WriteFile(dir + "/command", "#!/bin/sh\nexit 0\n", 0755);
  return disk;
}

// ---- Our program ----

struct Setup {
  // The path of this benchmark, which AnswerFloor starts again with --answer.
  std::string self;
  // Made absolute by Main before any session, so it does not depend on the directory a session
  // runs in.
  std::string menu;
  std::string scratch;
  std::string dialog;
  int runs = 5;
  // Measurements of each kind per session, at least 2. Path field keys go in rounds of two, so an
  // odd number is rounded up there: 5 gives three rounds and 6 values.
  int keys = 20;
  int big_runs = 3;
  bool big = true;
};

// A fixed environment, so that the user's own locale, terminal type or settings do not change the
// figures. COMSPEC points into `dir`, which is why each disk directory needs its own `command`
// file. Printer output goes to a file in the scratch directory.
std::vector<std::string> Environment(const Setup& setup, const std::string& dir) {
  return {"PATH=/usr/bin:/bin", "HOME=" + setup.scratch, "TERM=xterm-256color", "LANG=C.UTF-8",
          "COMSPEC=" + dir + "/command", "TORVANEL_PRINTER=" + setup.scratch + "/printer.out"};
}

// One key and the program's complete answer to it.
struct Answer {
  // From sending the key to the last byte of the answer, without the silence that proved it
  // complete.
  double ms;
  double cpu_ms;  // the program's processor time for the answer
  std::size_t bytes;
  // What FrameBound gives for the same change of screen; Report divides the medians of the two.
  std::size_t bound;
  std::string text;
};

bool g_dump = false;

// The bytes as C escapes, for --dump.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    // Plain char may be signed, and then bytes from 0x80 up would be negative and pass for control
    // characters. This way UTF-8 text goes through unchanged, while ESC [ 0 m CR comes out as
    // \e[0m\x0d.
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0x1b) {
      out += "\\e";
    } else if (b < 0x20 || b == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

Answer Step(Pty& c, Vt& vt, std::string_view key) {
  // The screen must be copied before the answer is fed, as FrameBound needs both states. `vt` must
  // already hold what the program sent earlier, or the bound is computed from the wrong screen.
  const Vt before = vt;
  // The output length and the run time are noted before the key is sent, so that nothing of the
  // answer is missed. The key must produce output, otherwise the session fails after kLimitMs; the
  // q that ends a session is therefore typed without Step.
  const std::size_t from = c.out().size();
  const std::uint64_t cpu = RunTimeNs(c.pid());
  const auto sent = c.Type(key);
  if (!c.ReadAnswer(kQuietMs, kLimitMs)) throw Failure("no answer to a key");
  Answer a;
  // The second reading comes after the silence, so it also includes whatever the program did while
  // it was quiet.
  a.cpu_ms = static_cast<double>(RunTimeNs(c.pid()) - cpu) / 1e6;
  a.text = c.out().substr(from);
  a.ms = Ms(c.last_byte() - sent);
  a.bytes = a.text.size();
  vt.Feed(a.text);
  a.bound = FrameBound(before, vt);
  if (g_dump) std::fprintf(stderr, "key %s: %zu bytes (bound %zu): %s\n", Escaped(key).c_str(), a.bytes, a.bound,
                           Escaped(a.text).c_str());
  return a;
}

bool Ends(const std::string& text, std::string_view tail) {
  // The length is tested first because the subtraction is unsigned and would wrap for a text
  // shorter than the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A failed expectation ends the whole benchmark, not just the session: the exception travels up to
// main, which prints it and returns 1.
void Expect(bool condition, const char* what) {
  if (!condition) throw Failure(what);
}

// Private mode 2026 is synchronised output: a terminal that knows it shows everything between the
// two sequences at once. An answer that ends with kFrameEnd was thus received up to the end of a
// frame.
constexpr std::string_view kFrameStart = "\x1b[?2026h";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";

void RecordIdle(const char* place, Pty& c) {
  const Idle idle = MeasureIdle(c);
  // Report builds the same names from its own lists of places, so a place renamed here must be
  // renamed there too.
  F(std::string("idle bytes ") + place).Add(static_cast<double>(idle.bytes));
  F(std::string("idle cpu ") + place).Add(idle.cpu_ms_per_s);
}

// Walks one session through a fixed path: how-to-use screen, offers, menu, panel and back, path
// field, command, Return prompt, menu, quit. Each key assumes the screen the one before it left,
// so steps cannot be moved or dropped alone. One Vt follows it all, as each bound starts from the
// last screen.
void OurSession(const Setup& setup, const Disk& disk, bool idle) {
  Pty c;
  c.Start({setup.menu}, Environment(setup, disk.dir), disk.dir);
  Vt vt;
  Expect(c.ReadAnswer(kStartQuietMs, kLimitMs), "the program wrote nothing");
  Expect(c.out().find("Press a key to continue...") != std::string::npos, "no how-to-use screen");
  Expect(Ends(c.out(), kFrameEnd), "the how-to-use screen does not end a frame");
  F("startup ms").Add(Ms(c.last_byte() - c.start()));
  F("startup bytes").Add(static_cast<double>(c.out().size()));
  vt.Feed(c.out());

  Answer a = Step(c, vt, " ");
  Expect(a.text.find("M=Menu") != std::string::npos, "no offers screen");
  if (idle) RecordIdle("offers", c);

  a = Step(c, vt, "M");
  // The answer to M may hold output before the menu itself, so only the bytes from the last frame
  // start to the end count as the paint.
  const std::size_t last_frame = a.text.rfind(kFrameStart);
  Expect(last_frame != std::string::npos && Ends(a.text, kFrameEnd), "the menu is not a frame");
  F("menu paint bytes").Add(static_cast<double>(a.text.size() - last_frame));
  // Takes the bound of a full screen and not a.bound, which would leave out cells that happen to
  // be equal on the offers screen.
  F("menu paint bound").Add(static_cast<double>(ScreenBound(vt)));
  F("menu paint differences").Add(Differences(vt, disk.pix));
  if (idle) RecordIdle("menu", c);

  // Each round opens the panel with 3 and closes it with n, so it starts and ends on the menu and
  // all rounds measure the same two changes.
  for (int k = 0; k < setup.keys; ++k) {
    a = Step(c, vt, "3");
    F("panel bytes").Add(static_cast<double>(a.bytes));
    F("panel bound").Add(static_cast<double>(a.bound));
    F("latency panel").Add(a.ms);
    F("cpu panel").Add(a.cpu_ms);
    a = Step(c, vt, "n");
    F("repaint bytes").Add(static_cast<double>(a.bytes));
    F("repaint bound").Add(static_cast<double>(a.bound));
    F("latency repaint").Add(a.ms);
    F("cpu repaint").Add(a.cpu_ms);
    // Checks after each repaint that the panel left nothing behind: the count is 0 when all cells
    // match the image again.
    F("repaint differences").Add(Differences(vt, disk.pix));
  }

  // Opens the panel once more and leaves it open, first for the idle figure and then for y, which
  // leads on to the path field.
  Step(c, vt, "3");
  if (idle) RecordIdle("question", c);
  a = Step(c, vt, "y");
  Expect(a.text.find("Enter path") != std::string::npos, "no path field");
  if (idle) RecordIdle("path field", c);
  // Two characters are typed and two erased per round, so the field is back to its first content
  // and does not grow with the number of keys. With 20 keys that makes 10 rounds and 20 values of
  // each kind.
  for (int k = 0; k < setup.keys; k += 2) {
    for (const char* key : {"a", "b"}) {
      a = Step(c, vt, key);
      F("path key bytes").Add(static_cast<double>(a.bytes));
      F("path key bound").Add(static_cast<double>(a.bound));
      F("latency path key").Add(a.ms);
      F("cpu path key").Add(a.cpu_ms);
    }
    for (int i = 0; i < 2; ++i) {
      // 0x7f is the byte that xterm-like terminals send for Backspace.
      a = Step(c, vt, "\x7f");
      F("path backspace bytes").Add(static_cast<double>(a.bytes));
      F("path backspace bound").Add(static_cast<double>(a.bound));
      F("latency path backspace").Add(a.ms);
    }
  }

  // The command runs and ends; the Return prompt reads a line, where Esc
  // erases what was typed.
  a = Step(c, vt, "\r");
  // Starting a command can cause a pause longer than kQuietMs, and then Step returns before the
  // prompt is there. The search starts where this answer began, so a prompt split between the two
  // reads is found as well.
  if (a.text.find("Press Return") == std::string::npos) {
    Expect(c.ReadUntil("Press Return", c.out().size() - a.text.size(), kQuietMs, kLimitMs * 6), "no Return prompt");
  }
  // Needs fewer rounds than the other keys, since each Esc also waits out a time-out: a quarter of
  // the keys, but at least one. The x gives Esc something to erase, and so something to answer
  // with.
  for (int k = 0; k < std::max(1, setup.keys / 4); ++k) {
    Step(c, vt, "x");
    a = Step(c, vt, "\x1b");
    F("latency esc").Add(a.ms);
  }
  a = Step(c, vt, "\r");
  // After a command the menu must be back exactly as it was, whatever the command's screen left on
  // the terminal.
  F("after command differences").Add(Differences(vt, disk.pix));
  c.Type("q");
  // The names are bound by position: the wait status first, then the peak memory in kilobytes,
  // which is known only once the program has ended.
  const auto [status, maxrss] = c.Finish(kLimitMs);
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the program did not end with status 0");
  F("session maxrss").Add(static_cast<double>(maxrss));
}

// The menu, one description shown (key 6), back, quit: the time to the
// complete panel and the session's peak memory.
void DescriptionSession(const Setup& setup, const std::string& dir, std::string_view marker, const char* name) {
  Pty c;
  c.Start({setup.menu}, Environment(setup, dir), dir);
  Vt vt;
  Expect(c.ReadAnswer(kStartQuietMs, kLimitMs), "the program wrote nothing");
  Step(c, vt, " ");
  Step(c, vt, "M");
  // Noted before the key, so that the marker is looked for only in the answer to it.
  const std::size_t from = c.out().size();
  // Step would not do here: a long first line may cause pauses that look like the end of an
  // answer. Waiting for the marker in the last line shows that the whole description was read and
  // drawn.
  const auto sent = c.Type("6");
  Expect(c.ReadUntil(marker, from, kQuietMs, kLimitMs * 6), "the description's last line never came");
  F(std::string(name) + " ms").Add(Ms(c.last_byte() - sent));
  // The panel was never fed to `vt`, so this answer's bound means nothing; the key is only there
  // to get back to the menu, and no figure is taken from it.
  Step(c, vt, "n");
  c.Type("q");
  const auto [status, maxrss] = c.Finish(kLimitMs);
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the program did not end with status 0");
  F(std::string(name) + " maxrss").Add(static_cast<double>(maxrss));
}

// ---- Peers and floors ----

// A byte through `cat` in the same kind of pseudo-terminal and back.
void CatRoundTrip(const Setup& setup, int count) {
  Pty c;
  c.Start({FindProgram("cat")}, Environment(setup, setup.scratch), setup.scratch, true);
  // Lets cat start and reads away anything sent before the first key, so that its start-up is not
  // part of a round trip.
  c.Read(100);
  for (int k = 0; k < count; ++k) {
    c.Read(kQuietMs);  // the pace of the program's keys: a pause between
    const std::size_t from = c.out().size();
    const auto sent = c.Type("x");
    // One byte back is a complete answer, so no silence is awaited. The check for the end of
    // output keeps the loop from running forever if cat stops.
    while (c.out().size() == from) {
      Expect(!c.eof(), "cat ended");
      c.Read(1000, true);
    }
    F("latency cat").Add(Ms(c.last_byte() - sent));
  }
}

// The floor for an answer of `bytes`: this program itself, answering each
// byte it reads with that many bytes in one write.
void AnswerFloor(const Setup& setup, std::size_t bytes, int count, const std::string& name) {
  Pty c;
  c.Start({setup.self, "--answer", std::to_string(bytes)}, Environment(setup, setup.scratch), setup.scratch, true);
  // As with cat, leaves the start of the second process out of the first measurement.
  c.Read(100);
  for (int k = 0; k < count; ++k) {
    c.Read(kQuietMs);  // the pace of the program's keys: a pause between
    const std::size_t from = c.out().size();
    const auto sent = c.Type("x");
    // A large answer may arrive in several reads, for example 4096 bytes and then the rest, so the
    // loop goes on until the full count is there.
    while (c.out().size() < from + bytes) {
      Expect(!c.eof(), "the answering program ended");
      c.Read(1000, true);
    }
    F(name).Add(Ms(c.last_byte() - sent));
  }
}

// The other side of AnswerFloor. The answer is built once before the loop, leaving only one read
// and one write per key. End of input ends it with 0; a short write ends it with 1, which
// AnswerFloor sees as the end of output.
int AnswerBytes(std::size_t bytes) {
  const std::string answer(bytes, 'x');
  char byte;
  while (read(0, &byte, 1) == 1) {
    if (write(1, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) return 1;
  }
  return 0;
}

void PrintfStart(const Setup& setup, std::size_t bytes) {
  const std::string text(bytes, 'x');
  Pty c;
  // The text serves as printf's format. It consists of x alone, so it has no conversions, and no
  // newline that the terminal could turn into two bytes: exactly `bytes` bytes must come out, as
  // checked below.
  c.Start({FindProgram("printf"), text}, Environment(setup, setup.scratch), setup.scratch);
  const int status = c.Finish(kLimitMs).status;
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0 && c.out().size() == bytes, "printf failed");
  F("printf ms").Add(Ms(c.last_byte() - c.start()));
}

std::string MsgboxText() {
  std::string text;
  // 23 lines, as many as a description has; the last goes without a newline so that no empty line
  // is added to the box.
  for (int line = 1; line <= 23; ++line) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Line %2d of the message: how to use the disk and what is on it.%s", line,
                  line < 23 ? "\n" : "");
    text += buffer;
  }
  return text;
}

void DialogSessions(const Setup& setup) {
  {
    // The block ends this Pty before the next dialog starts, so the two do not run side by side.
    Pty c;
    c.Start({setup.dialog, "--msgbox", MsgboxText(), "25", "80"}, Environment(setup, setup.scratch),
            setup.scratch);
    Expect(c.ReadAnswer(kStartQuietMs, kLimitMs), "dialog wrote nothing");
    F("dialog startup ms").Add(Ms(c.last_byte() - c.start()));
    F("dialog startup bytes").Add(static_cast<double>(c.out().size()));
    RecordIdle("dialog msgbox", c);
    c.Type("\r");
    F("dialog msgbox maxrss").Add(static_cast<double>(c.Finish(kLimitMs).maxrss_kb));
  }
  {
    Pty c;
    c.Start({setup.dialog, "--inputbox", "Enter the drive and directory to copy the program to:", "10", "60",
             "c:\\glyphs"},
            Environment(setup, setup.scratch), setup.scratch);
    Expect(c.ReadAnswer(kStartQuietMs, kLimitMs), "dialog wrote nothing");
    RecordIdle("dialog inputbox", c);
    Vt vt;
    // The field must be on the model before the first key, or the first bound would count the
    // whole dialog as changed.
    vt.Feed(c.out());
    // The same pattern of keys as in the path field of OurSession, so that the figures per key can
    // be set against each other.
    for (int k = 0; k < setup.keys; k += 2) {
      for (const char* key : {"a", "b"}) {
        const Answer a = Step(c, vt, key);
        F("dialog key bytes").Add(static_cast<double>(a.bytes));
        F("dialog key bound").Add(static_cast<double>(a.bound));
        F("latency dialog key").Add(a.ms);
      }
      for (int i = 0; i < 2; ++i) {
        const Answer a = Step(c, vt, "\x7f");
        F("dialog backspace bytes").Add(static_cast<double>(a.bytes));
        F("latency dialog backspace").Add(a.ms);
      }
    }
    c.Type("\r");
    F("dialog inputbox maxrss").Add(static_cast<double>(c.Finish(kLimitMs).maxrss_kb));
  }
}

void HeadStart(const std::string& file, off_t size) {
  // The clock starts before fork, so the time covers starting head as well as reading the file.
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw Failure("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    // The output goes to /dev/null, so the time is that of reading the bytes without showing them.
    dup2(null, 1);
    const std::string head = FindProgram("head");
    const std::string count = std::to_string(size);
    execl(head.c_str(), "head", "-c", count.c_str(), file.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves out the parent's exit handlers and does not print
    // the copied stdio buffers a second time; status 127 then fails the check in the parent.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, whereas getrusage for children would give the largest
  // peak of all those waited for so far.
  wait4(pid, &status, 0, &usage);
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "head failed");
  F("head ms").Add(Ms(Clock::now() - start));
  F("head maxrss").Add(static_cast<double>(usage.ru_maxrss));
}

// ---- The report ----

void Report(const Setup& setup, bool with_dialog, bool with_big) {
  // A figure with no values gives NAN here, which leaves its verdict empty.
  const auto m = [](const char* name) { return F(name).Median(); };
  std::printf("\nTerminal bytes (16 colours; a bound counts glyphs, the shortest colour changes and 2 bytes (CR LF) per row reached)\n");
  PrintFigure("first paint of the menu, bytes", F("menu paint bytes"), "B",
              0, "bound " + std::to_string(static_cast<long>(m("menu paint bound"))) + "  " +
                     Ratio("ratio", m("menu paint bytes"), m("menu paint bound"), 1.05));
  PrintFigure("repaint of the menu after N, bytes", F("repaint bytes"), "B", 0,
              "bound " + std::to_string(static_cast<long>(m("repaint bound"))) + "  " +
                  Ratio("ratio", m("repaint bytes"), m("repaint bound"), 1.05));
  PrintFigure("item panel (key 3), bytes", F("panel bytes"), "B", 0,
              "bound " + std::to_string(static_cast<long>(m("panel bound"))) + "  " +
                  Ratio("ratio", m("panel bytes"), m("panel bound"), 1.05));
  // to_string writes six decimals, and the first four characters are enough here: 3.500000 becomes
  // "3.50" and 12.500000 becomes "12.5".
  PrintFigure("path field, per key typed, bytes", F("path key bytes"), "B", 1,
              "bound " + std::to_string(m("path key bound")).substr(0, 4) + "  " +
                  Ratio("ratio", m("path key bytes"), m("path key bound"), 1.5));
  PrintFigure("path field, per Backspace, bytes", F("path backspace bytes"), "B", 1,
              "bound " + std::to_string(m("path backspace bound")).substr(0, 4) + "  " +
                  Ratio("ratio", m("path backspace bytes"), m("path backspace bound"), 1.5));
  // The line shows the counts after repaints, but its note also covers the first paint and the
  // menu after the command. None of the counts is negative, so the sum of the maxima is 0 only if
  // each one is 0.
  PrintFigure("cells differing from SCREEN.PIX after paints", F("repaint differences"), "", 0,
              F("menu paint differences").Max() + F("after command differences").Max() + F("repaint differences").Max() == 0
                  ? "(the terminal shows the image exactly)"
                  : "(WRONG)");

  std::printf("\nWaiting %d s with no key (target 0 bytes, under 1 ms of processor time per second)\n", kIdleMs / 1000);
  for (const char* place : {"menu", "question", "path field", "offers"}) {
    const std::string label = std::string("idle in the ") + place;
    // The verdict goes by the maximum over the runs, not the median: a single run that sends a
    // byte or uses too much processor time misses the target.
    PrintFigure((label + ", bytes").c_str(), F(std::string("idle bytes ") + place), "B", 0,
                Verdict(F(std::string("idle bytes ") + place).Max(), 0));
    PrintFigure((label + ", cpu per second").c_str(), F(std::string("idle cpu ") + place), "ms", 4,
                Verdict(F(std::string("idle cpu ") + place).Max(), 1));
  }

  std::printf("\nLatency, key written to the answer read complete (answer = last byte before %d ms of silence, silence not counted)\n", kQuietMs);
  const double cat = m("latency cat");
  PrintLatency("a byte through cat (floor)", F("latency cat"));
  PrintLatency("path field key", F("latency path key"), Ratio("/cat", m("latency path key"), cat, 1.25));
  PrintLatency("path field Backspace", F("latency path backspace"), Ratio("/cat", m("latency path backspace"), cat, 1.25));
  PrintLatency("a byte answered with the panel's bytes (floor)", F("latency floor panel"));
  // Two yardsticks: /cat includes the cost of carrying a large answer through the terminal, while
  // /floor compares with an answer of equal size and so leaves mainly the program's own work.
  PrintLatency("key 3 in the menu (panel drawn)", F("latency panel"),
               Ratio("/cat", m("latency panel"), cat, 1.25) + "; " +
                   Ratio("/floor", m("latency panel"), m("latency floor panel"), 1.25));
  PrintLatency("a byte answered with the menu's bytes (floor)", F("latency floor repaint"));
  PrintLatency("N (menu repainted)", F("latency repaint"),
               Ratio("/cat", m("latency repaint"), cat, 1.25) + "; " +
                   Ratio("/floor", m("latency repaint"), m("latency floor repaint"), 1.25));
  PrintLatency("Esc in the Return prompt (waits its time-out)", F("latency esc"));
  PrintFigure("processor time for a path field key", F("cpu path key"), "ms", 3);
  PrintFigure("processor time for the panel (key 3)", F("cpu panel"), "ms", 3);
  PrintFigure("processor time for the repaint (N)", F("cpu repaint"), "ms", 3);

  std::printf("\nStart-up and memory (a start-up is complete at its last byte before %d ms of silence)\n", kStartQuietMs);
  PrintFigure("printf of as many bytes, start to end (floor)", F("printf ms"), "ms", 3);
  PrintFigure("start-up to the complete how-to-use screen", F("startup ms"), "ms", 3,
              Ratio("/printf", m("startup ms"), m("printf ms"), 1.3));
  PrintFigure("start-up bytes (the how-to-use screen)", F("startup bytes"), "B", 0);
  PrintFigure("peak memory of a whole session", F("session maxrss"), "KB", 0);

  if (with_big) {
    std::printf("\nA description whose first line is 1 GiB (sparse file)\n");
    PrintFigure("head -c of the same bytes", F("head ms"), "ms", 1);
    PrintFigure("key 6 to the complete panel", F("big ms"), "ms", 1, Ratio("/head", m("big ms"), m("head ms"), 1.5));
    PrintFigure("key 6, ordinary description", F("small ms"), "ms", 3);
    PrintFigure("peak memory, 1 GiB line session", F("big maxrss"), "KB", 0);
    // The values are in KB, so dividing by 1024 gives MB: 4096 against 3584 KB is 0.5 and meets
    // the target of 1. A program that held the whole line in memory would miss it by about a
    // thousand.
    PrintFigure("peak memory, ordinary session", F("small maxrss"), "KB", 0,
                Verdict((m("big maxrss") - m("small maxrss")) / 1024.0, 1.0) + " (difference in MB)");
  }

  if (with_dialog) {
    std::printf("\ndialog on the closest tasks (complete = last byte before %d ms of silence, %d ms at start-up; silence not counted)\n",
                kQuietMs, kStartQuietMs);
    // NAN as the limit: dialog's own figures are shown for comparison and have no target.
    PrintFigure("dialog --msgbox 23 lines, start-up", F("dialog startup ms"), "ms", 3,
                Ratio("/printf", m("dialog startup ms"), m("printf ms"), NAN));
    PrintFigure("dialog --msgbox first paint, bytes", F("dialog startup bytes"), "B", 0);
    PrintFigure("dialog --inputbox per key typed, bytes", F("dialog key bytes"), "B", 1,
                "bound " + std::to_string(m("dialog key bound")).substr(0, 4));
    PrintFigure("dialog --inputbox per Backspace, bytes", F("dialog backspace bytes"), "B", 1);
    PrintLatency("dialog --inputbox key", F("latency dialog key"), Ratio("/cat", m("latency dialog key"), cat, NAN));
    for (const char* place : {"dialog msgbox", "dialog inputbox"}) {
      PrintFigure((std::string(place) + " idle, bytes").c_str(), F(std::string("idle bytes ") + place), "B", 0);
      PrintFigure((std::string(place) + " idle, cpu per second").c_str(), F(std::string("idle cpu ") + place), "ms", 4);
    }
    PrintFigure("dialog --msgbox peak memory", F("dialog msgbox maxrss"), "KB", 0);
    PrintFigure("dialog --inputbox peak memory", F("dialog inputbox maxrss"), "KB", 0);

    std::printf("\nOurs / dialog's (medians)\n");
    // The smaller of the two peaks is used, which makes the comparison the stricter one.
    const double dialog_rss = std::min(m("dialog msgbox maxrss"), m("dialog inputbox maxrss"));
    std::printf("  %-46s %s\n", "start-up to the first complete screen",
                Ratio("", m("startup ms"), m("dialog startup ms"), 1.0).c_str());
    std::printf("  %-46s %s\n", "first-paint bytes (how-to-use / msgbox)",
                Ratio("", m("startup bytes"), m("dialog startup bytes"), NAN).c_str());
    std::printf("  %-46s %s\n", "bytes per key typed", Ratio("", m("path key bytes"), m("dialog key bytes"), NAN).c_str());
    std::printf("  %-46s %s\n", "key latency (path field / inputbox)",
                Ratio("", m("latency path key"), m("latency dialog key"), 1.0).c_str());
    std::printf("  %-46s %.4f ms / %.4f ms\n", "idle cpu per second (path field / inputbox)", m("idle cpu path field"),
                m("idle cpu dialog inputbox"));
    std::printf("  %-46s %s\n", "peak memory (session / smaller dialog)",
                Ratio("", m("session maxrss"), dialog_rss, 0.6).c_str());
  }
  (void)setup;
}

std::string SelfDirectory() {
  char path[4096];
  // readlink does not add a terminating zero, so the string is built from the returned length. It
  // needs /proc, as RunTimeNs does.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string self(path, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

int Main(int argc, char** argv) {
  // Tested before anything else: AnswerFloor starts this same program, and that copy must not make
  // a scratch directory or run a benchmark of its own.
  if (argc == 3 && std::string_view(argv[1]) == "--answer") return AnswerBytes(std::strtoul(argv[2], nullptr, 10));
  Setup setup;
  setup.menu = SelfDirectory() + "/../src/app/torvanel-menu";
  {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) throw Failure("cannot find this program");
    setup.self.assign(self, static_cast<std::size_t>(n));
  }
  bool with_dialog = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument and moves i past it, so that the loop does not read the value as an
    // option. It must be called once per option.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Failure(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--menu") setup.menu = value();
    else if (arg == "--runs") setup.runs = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--keys") setup.keys = std::max(2, std::atoi(value().c_str()));
    else if (arg == "--big-runs") setup.big_runs = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--no-big") setup.big = false;
    else if (arg == "--no-dialog") with_dialog = false;
    else if (arg == "--dump") g_dump = true;
    else throw Failure("usage: torvanel-bench [--menu PATH] [--runs N] [--keys N] [--big-runs N] [--no-big] [--no-dialog] [--dump]");
  }
  char real[4096];
  // Resolves the path to an absolute one without symbolic links and fails early, before any
  // directory is made, if there is no executable there.
  if (realpath(setup.menu.c_str(), real) == nullptr || access(real, X_OK) != 0) {
    throw Failure("no program at " + setup.menu + " (give --menu PATH)");
  }
  setup.menu = real;
  if (with_dialog) {
    setup.dialog = FindProgram("dialog");
    if (setup.dialog.empty()) {
      std::printf("dialog is not installed: its figures are left out\n");
      with_dialog = false;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string scratch_template = std::string(tmp && *tmp ? tmp : P_tmpdir) + "/torvanel-bench.XXXXXX";
  // mkdtemp writes the chosen name over the six X in place, so the string holds the real path only
  // after this call.
  if (mkdtemp(scratch_template.data()) == nullptr) throw Failure("cannot make a scratch directory");
  setup.scratch = scratch_template;
  // Removes the scratch directory on a normal return and also when a Failure passes through, so it
  // is declared right after the directory exists. FTW_DEPTH visits the contents before their
  // directory, which could not be removed otherwise, and FTW_PHYS does not follow symbolic links,
  // so nothing outside the scratch directory is touched.
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      const auto remove_one = [](const char* path, const struct stat*, int, FTW*) { return remove(path); };
      if (nftw(dir.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS) != 0) {
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
      }
    }
  } cleanup{setup.scratch};

  const Disk disk = MakeDisk(setup.scratch + "/disk");
  std::printf("torvanel-bench: %s in an 80 x 25 pseudo-terminal, %d runs, %d keys per figure and run\n",
              setup.menu.c_str(), setup.runs, setup.keys);
  // Puts the heading out before the progress lines on standard error, even when standard output
  // goes to a file and is buffered.
  std::fflush(stdout);

  for (int run = 0; run < setup.runs; ++run) {
    // Must come first in each run: the floors and printf below take their sizes from the values
    // this session has just added.
    OurSession(setup, disk, true);
    CatRoundTrip(setup, setup.keys * 2);
    // back() is the newest value, from this run. It exists because OurSession measures at least
    // two panels and two repaints.
    AnswerFloor(setup, static_cast<std::size_t>(F("panel bytes").values.back()), setup.keys, "latency floor panel");
    AnswerFloor(setup, static_cast<std::size_t>(F("repaint bytes").values.back()), setup.keys,
                "latency floor repaint");
    PrintfStart(setup, static_cast<std::size_t>(F("startup bytes").values.back()));
    if (with_dialog) DialogSessions(setup);
    std::fprintf(stderr, "run %d of %d done\n", run + 1, setup.runs);
  }

  if (setup.big) {
    const std::string big_dir = setup.scratch + "/big";
    mkdir(big_dir.c_str(), 0755);
    WriteFile(big_dir + "/SCREEN.PIX", disk.pix);
    WriteFile(big_dir + "/command", "#!/bin/sh\nexit 0\n", 0755);
    const std::string big = big_dir + "/6.TXT";
    // 2^30 bytes from the start of the file to the line's end: the text in `head` comes first, and
    // the rest is a hole that reads as zero bytes and takes up almost no disk space.
    const off_t line = off_t{1} << 30;
    {
      const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) throw Failure("cannot create the 1 GiB description");
      const std::string head = "This description's first line is a gigabyte long: ";
      const std::string tail = "\r\nThe-last-line.\r\n";
      // The order matters: write starts the line, ftruncate stretches the file to 2^30 bytes, and
      // pwrite puts the tail right behind. The tail has 18 bytes, so the file ends up
      // 1,073,741,842 bytes long.
      const bool ok = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                      ftruncate(fd, line) == 0 &&
                      pwrite(fd, tail.data(), tail.size(), line) == static_cast<ssize_t>(tail.size());
      close(fd);
      if (!ok) throw Failure("cannot write the 1 GiB description");
    }
    struct stat st{};
    stat(big.c_str(), &st);
    for (int run = 0; run < setup.big_runs; ++run) {
      // Gets the real size, tail included, so that head reads just the bytes the program has to
      // get through. The three measurements take turns within each run, so that a change in the
      // machine's load does not fall on one of them alone.
      HeadStart(big, st.st_size);
      DescriptionSession(setup, big_dir, "The-last-line.", "big");
      DescriptionSession(setup, disk.dir, "(the-end)", "small");
      std::fprintf(stderr, "1 GiB run %d of %d done\n", run + 1, setup.big_runs);
    }
    unlink(big.c_str());
  }

  Report(setup, with_dialog, setup.big);
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  // With SIGPIPE ignored, writing to a reader that has gone is an error return and does not kill
  // the process, so the scratch directory is still removed. An ignored signal stays ignored
  // through exec, so head inherits this.
  signal(SIGPIPE, SIG_IGN);
  // Catching here makes sure that the stack is unwound, which runs the cleanup in Main; with an
  // uncaught exception that is not guaranteed.
  try {
    return bench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "torvanel-bench: %s\n", e.what());
    return 1;
  }
}
