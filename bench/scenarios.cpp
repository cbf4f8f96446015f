// Our program's sessions: the disk they run on, a whole session through
// the menu, the path field and a command, and descriptions small and huge.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "bench.h"
#include "bound.h"
#include "console/cp437.h"
#include "figures.h"
#include "session.h"

namespace bench {

namespace {

// A short write counts as a failure, and the file is closed before either outcome is acted on. The
// mode matters only when the file is created; an existing one keeps its own.
void WriteFile(const std::string& path, std::string_view data, mode_t mode = 0644) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw Failure("cannot create " + path);
  const bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  close(fd);
  if (!ok) throw Failure("cannot write " + path);
}

// The picture is 2000 cells of two bytes, character then attribute, for 80 columns by 25 rows. The
// seed is fixed, so repeated runs of the benchmark paint the same picture and their byte counts
// can be compared.
std::string MakePix() {
  // Runs of 1 to 12 cells in one colour: text, blocks, shades and frames.
  std::uint32_t seed = 20240917;
  const auto next = [&] {
    // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The result is bits 16
    // to 30, a value from 0 to 32767, because the low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  static constexpr unsigned char kGlyphs[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .:-"
      "\xb0\xb1\xb2\xdb\xdc\xdf\xc4\xcd\xb3\xba\xc9\xbb\xc8\xbc\x10\x11\x03\x9c";
  std::string pix(4000, '\0');
  int i = 0;
  while (i < 2000) {
    const int run = 1 + static_cast<int>(next() % 12);
    // Foreground in bits 0 to 3, background in bits 4 to 6, blink in bit 7 about once in 16 runs.
    // Foreground 14 on background 1 with blink gives 14 + 16 + 128 = 0x9E.
    const auto attr =
        static_cast<unsigned char>((next() % 16) | ((next() % 8) << 4) | (next() % 16 == 0 ? 0x80 : 0));
    // The attribute holds for the whole run while each cell draws its own character; the second
    // condition cuts the last run off at the picture's end.
    for (int k = 0; k < run && i < 2000; ++k, ++i) {
      pix[static_cast<std::size_t>(i) * 2] = static_cast<char>(kGlyphs[next() % (sizeof kGlyphs - 1)]);
      pix[static_cast<std::size_t>(i) * 2 + 1] = static_cast<char>(attr);
    }
  }
  return pix;
}

std::string Description(int item) {
  std::string text;
  for (int line = 1; line <= 23; ++line) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Program %d, line %2d: what it does and how to use it%s\r\n", item,
                  line, line == 23 ? " (the-end)" : ".");
    text += buffer;
  }
  return text;
}

bool Ends(const std::string& text, std::string_view tail) {
  // The length is compared first: for a shorter text the subtraction would wrap round and
  // compare() would throw.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// These switch the terminal's synchronized output on and off, so they bracket one frame.
constexpr std::string_view kFrameStart = "\x1b[?2026h";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";

// Cells where the terminal differs from the disk's SCREEN.PIX.
int Differences(const Vt& vt, const Disk& disk) {
  return testkit::Differences(vt, disk.pix, console::GlyphUtf8);
}

// A disk's directory with its picture and its command interpreter (nothing
// to extract, it ends at once).
void MakeDiskDirectory(const std::string& dir, const std::string& pix) {
  // The result is not checked: a directory that already exists will do, and without one WriteFile
  // throws. Only the last level of the path is created.
  mkdir(dir.c_str(), 0755);
  WriteFile(dir + "/SCREEN.PIX", pix);
  // Environment points COMSPEC at this name, and the script needs its execute bits to be run.
  WriteFile(dir + "/command", "#!/bin/sh\nexit 0\n", 0755);
}

}  // namespace

Disk MakeDisk(const std::string& dir) {
  Disk disk{dir, MakePix()};
  MakeDiskDirectory(dir, disk.pix);
  for (int item = 1; item <= 6; ++item)
    WriteFile(dir + "/" + std::to_string(item) + ".TXT", Description(item));
  return disk;
}

std::string MakeBigDisk(const std::string& dir, const Disk& disk) {
  MakeDiskDirectory(dir, disk.pix);
  const std::string big = dir + "/6.TXT";
  const off_t line = off_t{1} << 30;
  const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw Failure("cannot create the 1 GiB description");
  const std::string head = "This description's first line is a gigabyte long: ";
  const std::string tail = "\r\nThe-last-line.\r\n";
  // The order matters. ftruncate stretches the file to 1 GiB with zeros, as a hole where the file
  // system has them, and pwrite then adds 18 bytes from that offset on; the other way round,
  // ftruncate would cut the tail off again.
  const bool ok = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                  ftruncate(fd, line) == 0 &&
                  pwrite(fd, tail.data(), tail.size(), line) == static_cast<ssize_t>(tail.size());
  close(fd);
  if (!ok) throw Failure("cannot write the 1 GiB description");
  return big;
}

void OurSession(const Setup& setup, const Disk& disk, bool idle, const Program& program) {
  // This program's figures.
  const auto F = [&](const std::string& name) -> Figure& { return bench::F(program.prefix + name); };
  Pty c;
  c.Start({program.menu}, Environment(setup, disk.dir), disk.dir);
  Vt vt(kTerminal);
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
  // The answer to M may hold more than one frame; the paint is counted from the start of the last
  // one to the end of the answer.
  const std::size_t last_frame = a.text.rfind(kFrameStart);
  Expect(last_frame != std::string::npos && Ends(a.text, kFrameEnd), "the menu is not a frame");
  F("menu paint bytes").Add(static_cast<double>(a.text.size() - last_frame));
  F("menu paint bound").Add(static_cast<double>(PaintBound(vt, BoundTerminal{true, false})));
  F("menu paint differences").Add(Differences(vt, disk));
  if (idle) RecordIdle("menu", c);

  // "3" opens the panel and "n" brings the menu back, so each round starts from the full picture
  // and the differences show whether the repaint restored it.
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
    F("repaint differences").Add(Differences(vt, disk));
  }

  Step(c, vt, "3");
  if (idle) RecordIdle("question", c);
  a = Step(c, vt, "y");
  Expect(a.text.find("Enter path") != std::string::npos, "no path field");
  if (idle) RecordIdle("path field", c);
  RecordMemory(program.prefix + "session", c.pid());
  // Each key beside a byte through cat, in turn (which goes first
  // alternates), so that both see the same load.
  Pty cat;
  cat.Start({FindProgram("cat")}, Environment(setup, setup.scratch), setup.scratch, true);
  cat.Read(100);
  int turn = 0;
  for (int k = 0; k < setup.keys; k += 2) {
    for (const char* key : {"a", "b"}) {
      // `turn` is 1 for the first "a" and 2 for the first "b", so cat follows the program on every
      // "a" and precedes it on every "b".
      const bool cat_first = ++turn % 2 == 0;
      if (cat_first) F("latency cat paired").Add(CatEcho(cat));
      a = Step(c, vt, key);
      if (!cat_first) F("latency cat paired").Add(CatEcho(cat));
      F("path key bytes").Add(static_cast<double>(a.bytes));
      F("path key bound").Add(static_cast<double>(a.bound));
      F("latency path key").Add(a.ms);
      F("cpu path key").Add(a.cpu_ms);
    }
    // Takes both letters back, so the Return after the loop accepts the path the field opened
    // with.
    for (int i = 0; i < 2; ++i) {
      a = Step(c, vt, "\x7f");
      F("path backspace bytes").Add(static_cast<double>(a.bytes));
      F("path backspace bound").Add(static_cast<double>(a.bound));
      F("latency path backspace").Add(a.ms);
    }
  }

  // The command runs and ends; the Return prompt reads a line, where Esc
  // erases what was typed.
  a = Step(c, vt, "\r");
  if (a.text.find("Press Return") == std::string::npos) {
    // The search starts where the answer to Return began, not at the end of the output, so a
    // prompt split between the two reads is still found. With 5000 bytes out and an answer of 300
    // it starts at 4700.
    Expect(c.ReadUntil("Press Return", c.out().size() - a.text.size(), kQuietMs, kLimitMs * 6),
           "no Return prompt");
  }
  // At least one round even for fewer than 4 keys. The "x" gives Esc something to erase; Step
  // throws when a key gets no answer.
  for (int k = 0; k < std::max(1, setup.keys / 4); ++k) {
    Step(c, vt, "x");
    a = Step(c, vt, "\x1b");
    F("latency esc").Add(a.ms);
  }
  a = Step(c, vt, "\r");
  F("after command differences").Add(Differences(vt, disk));
  // Has to come before "q", while the process still has its status in /proc.
  F("session maxrss").Add(PeakKb(c.pid()));
  c.Type("q");
  const int status = c.Finish(kLimitMs).status;
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the program did not end with status 0");
  // Copied after Finish, so it covers the session through to the program's exit.
  if (program.output != nullptr) *program.output = c.out();
}

void DescriptionSession(const Setup& setup, const std::string& dir, std::string_view marker,
                        const char* name) {
  Pty c;
  c.Start({setup.menu}, Environment(setup, dir), dir);
  Vt vt(kTerminal);
  Expect(c.ReadAnswer(kStartQuietMs, kLimitMs), "the program wrote nothing");
  Step(c, vt, " ");
  Step(c, vt, "M");
  // Taken before the key, so that a marker already on an earlier screen does not count.
  const std::size_t from = c.out().size();
  const auto sent = c.Type("6");
  // Waits for the marker itself, for up to six times Step's limit, since a huge description may
  // take long to reach its end. These bytes are not fed to `vt`, so the bound of the next Step
  // means nothing and is not recorded.
  Expect(c.ReadUntil(marker, from, kQuietMs, kLimitMs * 6), "the description's last line never came");
  F(std::string(name) + " ms").Add(Ms(c.last_byte() - sent));
  Step(c, vt, "n");
  F(std::string(name) + " maxrss").Add(PeakKb(c.pid()));
  c.Type("q");
  const int status = c.Finish(kLimitMs).status;
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the program did not end with status 0");
}

}  // namespace bench
