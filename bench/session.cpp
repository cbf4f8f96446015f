#include "session.h"

#include <cstdio>
#include <cstdlib>

#include "figures.h"

namespace bench {

namespace {

bool g_dump = false;

// The bytes as C escapes, for --dump.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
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

struct Idle {
  std::size_t bytes;
  double cpu_ms_per_s;
};

Idle MeasureIdle(Pty& c) {
  const std::uint64_t before = RunTimeNs(c.pid());
  const std::size_t bytes = c.Read(kIdleMs);
  const std::uint64_t after = RunTimeNs(c.pid());
  return {bytes, static_cast<double>(after - before) / 1e6 / (kIdleMs / 1000.0)};
}

// Bytes of the shortest SGR sequence that turns the colours `from` into
// `to`: only the parameters that change, each as short as it can be.
std::size_t SgrBytes(const Cell& from, const Cell& to) {
  if (from.SameColours(to)) return 0;
  std::size_t parameters = 0, bytes = 0;
  const auto add = [&](std::size_t length) {
    bytes += length;
    ++parameters;
  };
  if (from.fg != to.fg) add(2);                       // 3x, 9x or 39
  if (from.bg != to.bg) add(2);                       // 4x or 49
  if (from.blink != to.blink) add(to.blink ? 1 : 2);  // 5 or 25
  return 3 + bytes + (parameters - 1);                // ESC [ ... m and the separators
}

}  // namespace

std::vector<std::string> Environment(const Setup& setup, const std::string& dir) {
  return {"PATH=/usr/bin:/bin",          "HOME=" + setup.scratch,
          "TERM=xterm-256color",         "LANG=C.UTF-8",
          "COMSPEC=" + dir + "/command", "TORVANEL_PRINTER=" + setup.scratch + "/printer.out"};
}

std::uint64_t RunTimeNs(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) throw Failure("cannot read the program's run time");
  unsigned long long ns = 0;
  const int got = std::fscanf(f, "%llu", &ns);
  std::fclose(f);
  if (got != 1) throw Failure("cannot read the program's run time");
  return ns;
}

Answer Step(Pty& c, Vt& vt, std::string_view key) {
  const Vt before = vt;
  const std::size_t from = c.out().size();
  const std::uint64_t cpu = RunTimeNs(c.pid());
  const auto sent = c.Type(key);
  if (!c.ReadAnswer(kQuietMs, kLimitMs)) throw Failure("no answer to a key");
  Answer a;
  a.cpu_ms = static_cast<double>(RunTimeNs(c.pid()) - cpu) / 1e6;
  a.text = c.out().substr(from);
  a.ms = Ms(c.last_byte() - sent);
  a.bytes = a.text.size();
  vt.Feed(a.text);
  a.bound = FrameBound(before, vt);
  if (g_dump)
    std::fprintf(stderr, "key %s: %zu bytes (bound %zu): %s\n", Escaped(key).c_str(), a.bytes, a.bound,
                 Escaped(a.text).c_str());
  return a;
}

void DumpAnswers(bool on) { g_dump = on; }

Memory MemoryOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/smaps_rollup", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) throw Failure("cannot read the program's memory map");
  Memory memory{0, 0, 0, 0};
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    char name[64];
    double kb = 0;
    if (std::sscanf(line, "%63[^:]: %lf kB", name, &kb) != 2) continue;
    const std::string_view field = name;
    if (field == "Rss") memory.rss = kb;
    if (field == "Pss") memory.pss = kb;
    if (field == "Private_Clean" || field == "Private_Dirty") memory.own += kb;
    if (field == "Private_Dirty") memory.written = kb;
  }
  std::fclose(f);
  return memory;
}

double PeakKb(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) throw Failure("cannot read the program's status");
  double kb = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  }
  std::fclose(f);
  if (kb < 0) throw Failure("the program's status has no peak memory");
  return kb;
}

void RecordMemory(const std::string& name, pid_t pid) {
  const Memory memory = MemoryOf(pid);
  F(name + " rss").Add(memory.rss);
  F(name + " pss").Add(memory.pss);
  F(name + " private").Add(memory.own);
  F(name + " written").Add(memory.written);
}

double CatEcho(Pty& cat) {
  cat.Read(kQuietMs);
  const std::size_t from = cat.out().size();
  const auto sent = cat.Type("x");
  while (cat.out().size() < from + 1) {
    Expect(!cat.eof(), "cat ended");
    cat.Read(1000, true);
  }
  return Ms(cat.last_byte() - sent);
}

void RecordIdle(const char* place, Pty& c) {
  const Idle idle = MeasureIdle(c);
  F(std::string("idle bytes ") + place).Add(static_cast<double>(idle.bytes));
  F(std::string("idle cpu ") + place).Add(idle.cpu_ms_per_s);
}

// The least a frame could send to turn `before` into `after`: the glyph of
// every changed cell, the shortest colour change wherever the colours
// change (from those in force), one cursor move of two bytes (CR LF, or
// one byte for a step of one column) to reach each row's first change, at
// least a byte to pass each run of unchanged cells, the cursor placed and
// shown or hidden.
std::size_t FrameBound(const Vt& before, const Vt& after) {
  std::size_t bytes = 0;
  Cell pen = before.pen();
  int row = before.row(), column = before.column();
  const auto move = [&](int to_row, int to_column) -> std::size_t {
    if (row == to_row && column == to_column) return 0;
    if (row == to_row && std::abs(column - to_column) == 1) return 1;
    return 2;
  };
  for (int r = 1; r <= Vt::kRows; ++r) {
    for (int c = 1; c <= Vt::kColumns; ++c) {
      const Cell& cell = after.At(r, c);
      // (A blank that keeps its background shows as it did.)
      if (before.Shows(r, c, cell.glyph, cell.fg, cell.bg, cell.blink)) continue;
      bytes += r == row ? (c == column ? 0 : 1) : move(r, c);
      bytes += SgrBytes(pen, cell);
      pen = cell;
      bytes += cell.glyph.size();
      row = r;
      column = c + 1;
    }
  }
  if (after.cursor_shown()) bytes += move(after.row(), after.column());
  if (after.cursor_shown() != before.cursor_shown()) bytes += 6;  // ESC [ ? 2 5 h/l
  return bytes;
}

}  // namespace bench
