// Peers and floors: what other programs take for the same work in the same
// kind of pseudo-terminal (cat, printf, head, dialog), and this benchmark
// itself answering at once, the least an answer of so many bytes takes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "figures.h"
#include "session.h"

namespace bench {

namespace {

// Types a byte `count` times, at the pace of the program's keys, into a
// program that answers each byte with `bytes` bytes; each answer's time is
// a value of the figure `name`.
void RoundTrips(Pty& c, std::size_t bytes, int count, const std::string& name, const char* ended) {
  c.Read(100);
  for (int k = 0; k < count; ++k) {
    c.Read(kQuietMs);  // the pace of the program's keys: a pause between
    // Whatever arrived before the key lies below `from`, so it cannot pass for part of the answer.
    const std::size_t from = c.out().size();
    const auto sent = c.Type("x");
    // An answer may come in pieces, so the loop goes by length alone: for 4000 bytes it reads on
    // until the output has grown by 4000. The check for the end stands inside the loop because the
    // output of a program that has ended grows no further.
    while (c.out().size() < from + bytes) {
      Expect(!c.eof(), ended);
      c.Read(1000, true);
    }
    F(name).Add(Ms(c.last_byte() - sent));
  }
}

std::string MsgboxText() {
  std::string text;
  for (int line = 1; line <= 23; ++line) {
    char buffer[96];
    // The padded number keeps every line at 62 characters, 63 with the newline, well within the
    // buffer.
    std::snprintf(buffer, sizeof buffer, "Line %2d of the message: how to use the disk and what is on it.%s",
                  line, line < 23 ? "\n" : "");
    text += buffer;
  }
  return text;
}

}  // namespace

// Searches this process's own PATH, not the one Environment gives the child. A name with a slash
// is returned unchecked, and an empty string means that no directory had it.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // With "/usr/bin:/bin" (13 characters) the first entry ends at 8 and the second starts at 9; no
  // further colon is found, so min() makes its end 13, and the start of 14 ends the loop.
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

void CatRoundTrip(const Setup& setup, int count) {
  Pty c;
  c.Start({FindProgram("cat")}, Environment(setup, setup.scratch), setup.scratch, true);
  RoundTrips(c, 1, count, "latency cat", "cat ended");
}

void AnswerFloor(const Setup& setup, std::size_t bytes, int count, const std::string& name) {
  Pty c;
  c.Start({setup.self, "--answer", std::to_string(bytes)}, Environment(setup, setup.scratch), setup.scratch,
          true);
  RoundTrips(c, bytes, count, name, "the answering program ended");
}

int AnswerBytes(std::size_t bytes) {
  // Built once, before the first read, so that a round trip costs little more than one read and
  // one write.
  const std::string answer(bytes, 'x');
  char byte;
  while (read(0, &byte, 1) == 1) {
    if (write(1, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) return 1;
  }
  return 0;
}

void PrintfStart(const Setup& setup, std::size_t bytes) {
  // printf takes this text as its format. Having no percent sign, backslash or newline, it comes
  // out unchanged, which lets the check below compare the output's length with `bytes`.
  const std::string text(bytes, 'x');
  Pty c;
  c.Start({FindProgram("printf"), text}, Environment(setup, setup.scratch), setup.scratch);
  const int status = c.Finish(kLimitMs).status;
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0 && c.out().size() == bytes, "printf failed");
  F("printf ms").Add(Ms(c.last_byte() - c.start()));
}

void DialogSessions(const Setup& setup) {
  {
    Pty c;
    c.Start({setup.dialog, "--msgbox", MsgboxText(), "25", "80"}, Environment(setup, setup.scratch),
            setup.scratch);
    Expect(c.ReadAnswer(kStartQuietMs, kLimitMs), "dialog wrote nothing");
    F("dialog startup ms").Add(Ms(c.last_byte() - c.start()));
    F("dialog startup bytes").Add(static_cast<double>(c.out().size()));
    RecordIdle("dialog msgbox", c);
    RecordMemory("dialog msgbox", c.pid());
    // The peak is read from /proc, so this has to come before the Return that lets dialog end.
    F("dialog msgbox maxrss").Add(PeakKb(c.pid()));
    c.Type("\r");
    c.Finish(kLimitMs);
  }
  {
    Pty c;
    c.Start({setup.dialog, "--inputbox", "Enter the drive and directory to copy the program to:", "10", "60",
             "c:\\glyphs"},
            Environment(setup, setup.scratch), setup.scratch);
    Expect(c.ReadAnswer(kStartQuietMs, kLimitMs), "dialog wrote nothing");
    RecordIdle("dialog inputbox", c);
    RecordMemory("dialog inputbox", c.pid());
    Vt vt(kTerminal);
    // Step compares the screen before and after a key, so the model must first hold what dialog
    // painted at its start.
    vt.Feed(c.out());
    // Two letters and then two backspaces leave the field as it was, so every round types into the
    // same text. An odd count is rounded up: 5 keys make 3 rounds, 6 letters.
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
    F("dialog inputbox maxrss").Add(PeakKb(c.pid()));
    c.Type("\r");
    c.Finish(kLimitMs);
  }
}

void HeadStart(const std::string& file, off_t size) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw Failure("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    const std::string head = FindProgram("head");
    const std::string count = std::to_string(size);
    execl(head.c_str(), "head", "-c", count.c_str(), file.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves the stdio buffers copied from the parent
    // unflushed, and the 127 makes the parent's check fail.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where getrusage would mix in the other children
  // already waited for. Linux gives ru_maxrss in KiB, the unit of PeakKb.
  wait4(pid, &status, 0, &usage);
  Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "head failed");
  F("head ms").Add(Ms(Clock::now() - start));
  F("head maxrss").Add(static_cast<double>(usage.ru_maxrss));
}

}  // namespace bench
