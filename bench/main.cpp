// torvanel-bench: what the menu costs a user's terminal, processor and
// memory, measured on the built program in an 80 x 25 pseudo-terminal of
// its own, side by side with `dialog` on the closest tasks. It prints one
// line per figure (median, minimum and maximum over the runs) and never
// judges a figure by failing.
//
//   torvanel-bench [--menu PATH] [--baseline PATH] [--sample DIR] [--runs N]
//                  [--keys N] [--big-runs N] [--no-big] [--no-dialog] [--dump]
//
// Each run also walks through the sample disk (--sample, the source's
// examples/disk by default; walk.cpp) in a terminal that erases in the
// background in force (xterm's description) and in one that does not
// (tmux's): every whole-screen paint's bytes and its time over a 9,600-baud
// line, beside the bound's (bound.h).
//
// --baseline runs another build of the menu (an earlier version, say)
// through the same session in every run, after ours, and shows its
// processor times and latencies beside ours, and whether the two sent the
// same bytes. --dump shows on standard error what the program sent for
// every key.

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench.h"
#include "figures.h"
#include "session.h"
#include "walk.h"

namespace bench {
namespace {

// ---- The report ----

// The terminals the walk runs in.
const WalkTerminal kWalkTerminals[] = {
    {"xterm-256color", testkit::kXtermAbilities, BoundTerminal{true, false}, ""},
    {"tmux-256color", testkit::Abilities{false, false, true, false}, BoundTerminal{false, false}, "no bce "},
};

// Text with a fixed number of decimals, for the optional baseline parts of a line: Number(2.46, 1)
// gives "2.5".
std::string Number(double value, int decimals = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The walk's table: each screen's bytes and bound, its time over the line
// and the bound's, with the targets; beside the baseline's, when run.
void ReportWalk(const Setup& setup, const WalkTerminal& terminal, double screen_limit, double walk_limit) {
  // A figure's name is the program's prefix, the terminal's prefix and the plain name, in that
  // order: the baseline in the second terminal reads "baseline no bce walk bytes ...". F makes a
  // missing name rather than failing, so a name put together in another order would print as nan
  // instead of raising an error.
  const auto m = [&](const std::string& prefix, const std::string& name) {
    return F(prefix + terminal.prefix + name).Median();
  };
  const bool baseline = !setup.baseline.empty();
  std::printf("\nThe walk through the sample disk, TERM=%s (%s): whole-screen paints, medians\n",
              terminal.term,
              terminal.bound.erase ? "erases in the background in force; the bound erases too"
                                   : "no bce, so no erase; the bound writes every cell");
  // The widths here repeat those of the rows below; a change to one has to be made in both, the
  // blank columns included.
  std::printf("  %-32s %7s %7s %6s  %-18s %9s %9s %6s%s\n", "screen", "ours B", "bound B", "ratio", "",
              "ours s", "bound s", "ratio", baseline ? "   baseline B  ratio" : "");
  // One line of the table. The name is both the label and the end of the figure names, so it must
  // match what was recorded. `line` says whether times over the line exist for this row.
  const auto row = [&](const std::string& name, double limit, bool line) {
    const double bytes = m("", "walk bytes " + name), bound = m("", "walk bound " + name);
    // Verdict returns for instance "meets (target <= 1.1)"; the row keeps the text before the
    // first space, as the targets stand once under the table. With no verdict there is no space,
    // and the whole empty text is kept.
    std::string verdict = Verdict(bytes / bound, limit);
    std::printf("  %-32s %7.0f %7.0f %6.3f  %-18s", name.c_str(), bytes, bound, bytes / bound,
                verdict.substr(0, verdict.find(' ')).c_str());
    if (line) {
      const double ms = m("", "walk line ms " + name), bound_ms = m("", "walk line bound ms " + name);
      std::printf(" %9.2f %9.2f %6.3f", ms / 1000, bound_ms / 1000, ms / bound_ms);
    } else {
      // Blank fields of the same widths keep the baseline's columns in line when a row has no
      // times.
      std::printf(" %9s %9s %6s", "", "", "");
    }
    if (baseline) {
      // The baseline's bytes are divided by the bound recorded for our program, so both ratios in
      // a row have the same denominator and can be compared directly.
      const double theirs = m("baseline ", "walk bytes " + name);
      std::printf("   %10.0f %6.3f", theirs, theirs / bound);
    }
    std::printf("\n");
  };
  for (const std::string& name : WalkScreens()) row(name, screen_limit, true);
  // The sum over the walk has its own limit and no times over the line.
  row("whole walk", walk_limit, false);
  // The times are kept in milliseconds and printed in seconds: 2500 shows as 2.50. The ratio is
  // the same in either unit.
  const double ms = m("", "walk line ms M to the menu"), bound_ms = m("", "walk line bound ms M to the menu");
  std::printf(
      "  %-32s %7s %7s %6s  %-18s %9.2f %9.2f %6.3f  %s%s\n", "M until the menu is complete", "", "", "", "",
      ms / 1000, bound_ms / 1000, ms / bound_ms, Verdict(ms / bound_ms, 1.10).c_str(),
      baseline
          ? ("   baseline " + Number(m("baseline ", "walk line ms M to the menu") / 1000, 2) + " s").c_str()
          : "");
  // Shows the median with the smallest and largest value, as the cost of a key can vary along the
  // field. The text for the baseline is a temporary string whose c_str() stays valid until the
  // whole printf call has ended.
  const auto key_bytes = [&](const char* label, const std::string& name) {
    std::printf("  %-32s %7.1f B a key (%.0f to %.0f)%s\n", label, m("", name),
                F(terminal.prefix + name).Min(), F(terminal.prefix + name).Max(),
                baseline ? ("; baseline " + Number(m("baseline ", name), 1) + " B (" +
                            Number(F("baseline " + std::string(terminal.prefix) + name).Min()) + " to " +
                            Number(F("baseline " + std::string(terminal.prefix) + name).Max()) + ")")
                               .c_str()
                         : "");
  };
  key_bytes("path of 20 to 35 characters", "walk path key bytes");
  key_bytes("Backspace from 35 to 20", "walk path backspace bytes");
  std::printf("  (targets: every screen <= %.2f, the whole walk <= %.2f of the bound%s)\n", screen_limit,
              walk_limit, terminal.bound.erase ? "; M until the menu <= 1.10 of the bound's time" : "");
}

// Prints the tables from the figures gathered under F, and measures nothing itself, so it must
// come after the last run. The two flags leave out the parts that were not run. Most lines pair a
// median with a floor, a bound or a rival, and Ratio adds the verdict where a limit is given.
void Report(const Setup& setup, bool with_dialog, bool with_big) {
  // The median by name; a figure with no values gives NAN, so a ratio made from it carries no
  // verdict.
  const auto m = [](const char* name) { return F(name).Median(); };
  std::printf(
      "\nTerminal bytes on the bench's own disk (16 colours; the first paint's bound is the walk's "
      "(bound.h); a "
      "later frame's counts the glyphs it changes, the shortest colour changes and 2 bytes (CR LF) per row "
      "reached)\n");
  PrintFigure("first paint of the menu, bytes", F("menu paint bytes"), "B", 0,
              "bound " + std::to_string(static_cast<long>(m("menu paint bound"))) + "  " +
                  Ratio("ratio", m("menu paint bytes"), m("menu paint bound"), 1.05));
  PrintFigure("repaint of the menu after N, bytes", F("repaint bytes"), "B", 0,
              "bound " + std::to_string(static_cast<long>(m("repaint bound"))) + "  " +
                  Ratio("ratio", m("repaint bytes"), m("repaint bound"), 1.05));
  PrintFigure("item panel (key 3), bytes", F("panel bytes"), "B", 0,
              "bound " + std::to_string(static_cast<long>(m("panel bound"))) + "  " +
                  Ratio("ratio", m("panel bytes"), m("panel bound"), 1.05));
  // The bound per key may be a fraction, so four characters of it are kept: 9.5 becomes "9.500000"
  // and shows as "9.50", while 12.5 shows as "12.5".
  PrintFigure("path field, per key typed, bytes", F("path key bytes"), "B", 1,
              "bound " + std::to_string(m("path key bound")).substr(0, 4) + "  " +
                  Ratio("ratio", m("path key bytes"), m("path key bound"), 1.5));
  PrintFigure("path field, per Backspace, bytes", F("path backspace bytes"), "B", 1,
              "bound " + std::to_string(m("path backspace bound")).substr(0, 4) + "  " +
                  Ratio("ratio", m("path backspace bytes"), m("path backspace bound"), 1.5));
  // The note judges more than the line shows: it adds the worst counts of the first paint, of the
  // paint after a command and of the repaint. A single wrong cell in one run is enough for
  // "(WRONG)", where a median could hide it.
  PrintFigure("cells differing from SCREEN.PIX after paints", F("repaint differences"), "", 0,
              F("menu paint differences").Max() + F("after command differences").Max() +
                          F("repaint differences").Max() ==
                      0
                  ? "(the terminal shows the image exactly)"
                  : "(WRONG)");

  std::printf("\nWaiting %d s with no key (target 0 bytes, under 1 ms of processor time per second)\n",
              kIdleMs / 1000);
  // Each place name is the end of two figure names, such as "idle bytes menu" and "idle cpu menu".
  // The verdicts use the largest value, not the median, so one run that sends a byte while waiting
  // misses the target of 0.
  for (const char* place : {"menu", "question", "path field", "offers"}) {
    const std::string label = std::string("idle in the ") + place;
    PrintFigure((label + ", bytes").c_str(), F(std::string("idle bytes ") + place), "B", 0,
                Verdict(F(std::string("idle bytes ") + place).Max(), 0));
    PrintFigure((label + ", cpu per second").c_str(), F(std::string("idle cpu ") + place), "ms", 4,
                Verdict(F(std::string("idle cpu ") + place).Max(), 1));
  }

  // A single screen may cost up to 1.10 of its bound where the terminal erases, and 1.05 where
  // every cell is written. The limit for the whole walk is 1.05 in both.
  for (const WalkTerminal& terminal : kWalkTerminals)
    ReportWalk(setup, terminal, terminal.bound.erase ? 1.10 : 1.05, 1.05);
  // This too goes by the worst run: the two terminals are sent different bytes but must end with
  // the same cells.
  PrintFigure(
      "cells of the walk's screens unlike in the two", F("walk cells differing between the terminals"), "", 0,
      F("walk cells differing between the terminals").Max() == 0 ? "(every screen alike, erased or written)"
                                                                 : "(WRONG)");

  std::printf(
      "\nKey echo in the path field, each key beside a byte through cat in turn (the same load for both)\n");
  PrintLatency("path field key", F("latency path key"));
  PrintLatency("a byte through cat, paired", F("latency cat paired"));
  // The 10th percentile stands beside the median because a busy machine mostly lengthens the
  // slower answers; the fast end shows the programs' own cost with less of that noise.
  std::printf("  %-46s %s; %s\n", "ours / cat",
              Ratio("median", m("latency path key"), m("latency cat paired"), 1.25).c_str(),
              Ratio("10th percentile", F("latency path key").Percentile(10),
                    F("latency cat paired").Percentile(10), 1.25)
                  .c_str());

  std::printf(
      "\nLatency, key written to the answer read complete (answer = last byte before %d ms of silence, "
      "silence not counted)\n",
      kQuietMs);
  // The floor under every "/cat" ratio below, dialog's included. It is a separate figure from the
  // paired one above, so the two ratios for a path field key may differ slightly.
  const double cat = m("latency cat");
  PrintLatency("a byte through cat (floor)", F("latency cat"));
  PrintLatency("path field key", F("latency path key"), Ratio("/cat", m("latency path key"), cat, 1.25));
  PrintLatency("path field Backspace", F("latency path backspace"),
               Ratio("/cat", m("latency path backspace"), cat, 1.25));
  PrintLatency("a byte answered with the panel's bytes (floor)", F("latency floor panel"));
  // Two floors for one answer: cat returns a single byte, while the other floor returns as many
  // bytes as the panel has. The second ratio therefore leaves out the cost of merely carrying the
  // bytes. The repaint below is treated in the same way.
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

  std::printf("\nStart-up and memory (a start-up is complete at its last byte before %d ms of silence)\n",
              kStartQuietMs);
  PrintFigure("printf of as many bytes, start to end (floor)", F("printf ms"), "ms", 3);
  // The printf it is measured against writes as many bytes as this start-up sent, so the ratio
  // shows what the program adds to starting a process and carrying its output.
  PrintFigure("start-up to the complete how-to-use screen", F("startup ms"), "ms", 3,
              Ratio("/printf", m("startup ms"), m("printf ms"), 1.3));
  PrintFigure("start-up bytes (the how-to-use screen)", F("startup bytes"), "B", 0);
  PrintFigure("peak memory of a whole session (VmHWM)", F("session maxrss"), "KB", 0);
  PrintFigure("resident in the path field", F("session rss"), "KB", 0);
  PrintFigure("proportional (PSS) in the path field", F("session pss"), "KB", 0);
  PrintFigure("its own pages (private) in the path field", F("session private"), "KB", 0);
  PrintFigure("of which written (private dirty)", F("session written"), "KB", 0);

  if (!setup.baseline.empty()) {
    std::printf("\nThe same session by the baseline %s, in the same runs\n", setup.baseline.c_str());
    // Prints the baseline's own values, with our median divided by its median as the note: 2.0 ms
    // against 2.5 ms gives 0.800, so below 1 ours is the faster. The NAN limit leaves the verdict
    // out, as no target is set against another build.
    const auto beside = [&](const char* label, const char* name, bool latency) {
      const std::string base = std::string("baseline ") + name;
      if (latency) {
        PrintLatency(label, F(base), Ratio("ours/baseline", m(name), m(base.c_str()), NAN));
      } else {
        PrintFigure(label, F(base), "ms", 3, Ratio("ours/baseline", m(name), m(base.c_str()), NAN));
      }
    };
    beside("processor time for a path field key", "cpu path key", false);
    beside("processor time for the panel (key 3)", "cpu panel", false);
    beside("processor time for the repaint (N)", "cpu repaint", false);
    beside("path field key", "latency path key", true);
    beside("key 3 in the menu (panel drawn)", "latency panel", true);
    beside("N (menu repainted)", "latency repaint", true);
    beside("start-up to the complete how-to-use screen", "startup ms", false);
    for (const char* figure :
         {"session maxrss", "session rss", "session pss", "session private", "session written"}) {
      const std::string base = std::string("baseline ") + figure;
      PrintFigure((std::string(figure) + ", KB").c_str(), F(base), "KB", 0,
                  Ratio("ours/baseline", m(figure), m(base.c_str()), NAN));
    }
    // Holds 1 for a run in which both programs sent the same bytes and 0 for another: 1, 0, 1
    // prints as "2 of 3 runs". The offset shown is the smallest over the runs that differed,
    // counted from 0.
    const Figure& same = F("baseline same bytes");
    std::printf("  %-46s %d of %zu runs%s\n", "sessions sent the same bytes as ours",
                static_cast<int>(std::count(same.values.begin(), same.values.end(), 1.0)), same.values.size(),
                F("baseline first difference").empty()
                    ? ""
                    : (" (first difference at byte " +
                       std::to_string(static_cast<long>(F("baseline first difference").Min())) + ")")
                          .c_str());
  }

  if (with_big) {
    std::printf("\nA description whose first line is 1 GiB (sparse file)\n");
    PrintFigure("head -c of the same bytes", F("head ms"), "ms", 1);
    // The rival here is head reading the same file, so the time to read the long line counts on
    // both sides.
    PrintFigure("key 6 to the complete panel", F("big ms"), "ms", 1,
                Ratio("/head", m("big ms"), m("head ms"), 1.5));
    PrintFigure("key 6, ordinary description", F("small ms"), "ms", 3);
    PrintFigure("peak memory, 1 GiB line session", F("big maxrss"), "KB", 0);
    // The verdict is on the difference between the two medians, turned from KB to MB: 5120 and
    // 4608 KB give 0.5, which meets the limit of 1. It shows whether memory grows with the length
    // of the line.
    PrintFigure("peak memory, ordinary session", F("small maxrss"), "KB", 0,
                Verdict((m("big maxrss") - m("small maxrss")) / 1024.0, 1.0) + " (difference in MB)");
  }

  if (with_dialog) {
    std::printf(
        "\ndialog on the closest tasks (complete = last byte before %d ms of silence, %d ms at start-up; "
        "silence not counted)\n",
        kQuietMs, kStartQuietMs);
    // A NAN limit again: dialog's own figures are shown for comparison and have no target.
    PrintFigure("dialog --msgbox 23 lines, start-up", F("dialog startup ms"), "ms", 3,
                Ratio("/printf", m("dialog startup ms"), m("printf ms"), NAN));
    PrintFigure("dialog --msgbox first paint, bytes", F("dialog startup bytes"), "B", 0);
    PrintFigure("dialog --inputbox per key typed, bytes", F("dialog key bytes"), "B", 1,
                "bound " + std::to_string(m("dialog key bound")).substr(0, 4));
    PrintFigure("dialog --inputbox per Backspace, bytes", F("dialog backspace bytes"), "B", 1);
    PrintLatency("dialog --inputbox key", F("latency dialog key"),
                 Ratio("/cat", m("latency dialog key"), cat, NAN));
    for (const char* place : {"dialog msgbox", "dialog inputbox"}) {
      PrintFigure((std::string(place) + " idle, bytes").c_str(), F(std::string("idle bytes ") + place), "B",
                  0);
      PrintFigure((std::string(place) + " idle, cpu per second").c_str(), F(std::string("idle cpu ") + place),
                  "ms", 4);
    }
    PrintFigure("dialog --msgbox peak memory", F("dialog msgbox maxrss"), "KB", 0);
    PrintFigure("dialog --inputbox peak memory", F("dialog inputbox maxrss"), "KB", 0);
    for (const char* what : {"rss", "pss", "private", "written"}) {
      // The comparison goes through string_view because == on two C strings would compare their
      // addresses, not their text.
      const std::string label = std::string("dialog --inputbox waiting, ") +
                                (std::string_view(what) == "rss"       ? "resident"
                                 : std::string_view(what) == "pss"     ? "proportional (PSS)"
                                 : std::string_view(what) == "private" ? "its own pages (private)"
                                                                       : "of which written");
      PrintFigure(label.c_str(), F(std::string("dialog inputbox ") + what), "KB", 0);
    }

    std::printf("\nOurs / dialog's (medians)\n");
    // Of dialog's two peaks the smaller is taken, which makes the comparison harder for ours: with
    // 5000 and 6000 KB, the limit of 0.6 allows 3000 KB, not 3600.
    const double dialog_rss = std::min(m("dialog msgbox maxrss"), m("dialog inputbox maxrss"));
    // The label already says what is compared, so Ratio gets an empty name in these lines.
    std::printf("  %-46s %s\n", "start-up to the first complete screen",
                Ratio("", m("startup ms"), m("dialog startup ms"), 1.0).c_str());
    std::printf("  %-46s %s\n", "first-paint bytes (how-to-use / msgbox)",
                Ratio("", m("startup bytes"), m("dialog startup bytes"), NAN).c_str());
    std::printf("  %-46s %s\n", "bytes per key typed",
                Ratio("", m("path key bytes"), m("dialog key bytes"), NAN).c_str());
    std::printf("  %-46s %s\n", "key latency (path field / inputbox)",
                Ratio("", m("latency path key"), m("latency dialog key"), 1.0).c_str());
    std::printf("  %-46s %.4f ms / %.4f ms\n", "idle cpu per second (path field / inputbox)",
                m("idle cpu path field"), m("idle cpu dialog inputbox"));
    std::printf("  %-46s %s\n", "peak memory (session / smaller dialog)",
                Ratio("", m("session maxrss"), dialog_rss, 0.6).c_str());
    std::printf("  %-46s %s\n", "resident, waiting (path field / inputbox)",
                Ratio("", m("session rss"), m("dialog inputbox rss"), NAN).c_str());
    std::printf("  %-46s %s\n", "proportional (PSS), waiting",
                Ratio("", m("session pss"), m("dialog inputbox pss"), NAN).c_str());
    std::printf("  %-46s %s\n", "own pages (private), waiting",
                Ratio("", m("session private"), m("dialog inputbox private"), NAN).c_str());
  }
  (void)setup;
}

// The machine's load (the run queue's averages over 1, 5 and 15 minutes)
// and its processors: the figures vary with them.
void PrintLoad(const char* when) {
  // The "?" stays when the file cannot be opened; the load is extra information and does not stop
  // the bench.
  char load[128] = "?";
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fgets(load, sizeof load, f) == nullptr) std::snprintf(load, sizeof load, "?");
    std::fclose(f);
  }
  // fgets keeps the line's newline, which would break the printed line in two. With no newline,
  // strcspn gives the text's length and the write changes nothing.
  load[std::strcspn(load, "\n")] = '\0';
  std::printf("load %s: %s (%ld processors)\n", when, load, sysconf(_SC_NPROCESSORS_ONLN));
  std::fflush(stdout);
}

// The directory of the running program, from the link the kernel keeps, so it does not depend on
// the working directory or on how the program was called. It falls back to "." when the link
// cannot be read.
std::string SelfDirectory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the length it returned has to bound the text.
  std::string self(path, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

// Runs the bench in a fixed order: options, checks of the programs, scratch directory, measured
// runs, report. What goes wrong before or during the runs is thrown as a Failure and ends in main;
// a missed target changes nothing in the returned 0.
int Main(int argc, char** argv) {
  // The bench also serves as its own peer: started this way it answers bytes for AnswerFloor. This
  // comes before the options so that such a child checks no programs, makes no scratch directory
  // and prints no header.
  if (argc == 3 && std::string_view(argv[1]) == "--answer")
    return AnswerBytes(std::strtoul(argv[2], nullptr, 10));
  Setup setup;
  // From a bench in /x/bench this gives /x/bench/../src/app/torvanel-menu; realpath takes the ".."
  // out further down.
  setup.menu = SelfDirectory() + "/../src/app/torvanel-menu";
  setup.sample = TORVANEL_SAMPLE_DISK;
  {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // Here a failure is an error, with no fallback as in SelfDirectory, because the bench needs
    // its own path to start itself as the answering peer.
    if (n <= 0) throw Failure("cannot find this program");
    setup.self.assign(self, static_cast<std::size_t>(n));
  }
  bool with_dialog = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. It must be called once per option.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Failure(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--menu")
      setup.menu = value();
    else if (arg == "--baseline")
      setup.baseline = value();
    else if (arg == "--sample")
      setup.sample = value();
    else if (arg == "--runs")
      setup.runs = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--keys")
      setup.keys = std::max(2, std::atoi(value().c_str()));
    else if (arg == "--big-runs")
      setup.big_runs = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--no-big")
      setup.big = false;
    else if (arg == "--no-dialog")
      with_dialog = false;
    else if (arg == "--dump")
      DumpAnswers(true);
    else
      throw Failure(
          "usage: torvanel-bench [--menu PATH] [--baseline PATH] [--sample DIR] [--runs N] [--keys N] "
          "[--big-runs N] "
          "[--no-big] "
          "[--no-dialog] [--dump]");
  }
  char real[4096];
  // Checked before a run starts, so that a wrong path fails at once. The resolved path is also
  // absolute and no longer depends on the working directory.
  if (realpath(setup.menu.c_str(), real) == nullptr || access(real, X_OK) != 0) {
    throw Failure("no program at " + setup.menu + " (give --menu PATH)");
  }
  setup.menu = real;
  if (!setup.baseline.empty()) {
    if (realpath(setup.baseline.c_str(), real) == nullptr || access(real, X_OK) != 0) {
      throw Failure("no program at " + setup.baseline + " (--baseline PATH)");
    }
    setup.baseline = real;
  }
  // A program just built is in dirty pages of the file cache, which would
  // count as its own written pages: they are written out first.
  for (const std::string& program : {setup.menu, setup.baseline}) {
    if (program.empty()) continue;
    // On Linux a descriptor opened for reading is enough for fsync, so no right to write to the
    // program is needed. If the open fails, the bench goes on without this step.
    const int fd = open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }
  // A missing dialog is no error: clearing the flag drops its sessions from each run and its part
  // from the report. With --no-dialog it is not even looked for.
  if (with_dialog) {
    setup.dialog = FindProgram("dialog");
    if (setup.dialog.empty()) {
      std::printf("dialog is not installed: its figures are left out\n");
      with_dialog = false;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so it needs the
  // string's own writable buffer, and the string holds the real name afterwards.
  std::string scratch_template = std::string(tmp && *tmp ? tmp : P_tmpdir) + "/torvanel-bench.XXXXXX";
  if (mkdtemp(scratch_template.data()) == nullptr) throw Failure("cannot make a scratch directory");
  setup.scratch = scratch_template;
  // Removes the scratch directory when Main returns and also when a session throws, since the
  // destructor runs as the exception unwinds to main. It is set up right after the directory
  // exists, so that the steps that follow are covered.
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      const auto remove_one = [](const char* path, const struct stat*, int, FTW*) { return remove(path); };
      // FTW_DEPTH visits the contents before their directory, which remove can delete only when
      // empty. FTW_PHYS keeps the walk from following symbolic links, so a link is removed and not
      // what it points to. A remove that fails stops the walk and leads to the message.
      if (nftw(dir.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS) != 0) {
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
      }
    }
  } cleanup{setup.scratch};

  PrintLoad("before");
  const Disk disk = MakeDisk(setup.scratch + "/disk");
  std::printf("torvanel-bench: %s in an 80 x 25 pseudo-terminal, %d runs, %d keys per figure and run\n",
              setup.menu.c_str(), setup.runs, setup.keys);
  // Output to a pipe or file is buffered, and the runs take a while: flushed, the header is there
  // before the progress lines on standard error.
  std::fflush(stdout);

  // Each run takes every measurement once instead of finishing one kind first, so a slow spell of
  // the machine is spread over ours, the floors and the rivals.
  for (int run = 0; run < setup.runs; ++run) {
    std::string ours;
    // With a baseline, which of the two goes first alternates.
    const bool baseline_first = !setup.baseline.empty() && run % 2 == 1;
    std::string theirs;
    // The second of two sessions may find warmer caches. Runs counted from 0, the baseline goes
    // first in runs 1, 3 and so on; of the default 5 runs that is 2.
    if (baseline_first) OurSession(setup, disk, false, {setup.baseline, "baseline ", &theirs});
    // Only our session includes the idle waits; the baseline goes without them, and the report
    // prints no idle figures for it.
    OurSession(setup, disk, true, {setup.menu, "", &ours});
    if (!setup.baseline.empty()) {
      if (!baseline_first) OurSession(setup, disk, false, {setup.baseline, "baseline ", &theirs});
      F("baseline same bytes").Add(ours == theirs ? 1 : 0);
      if (ours != theirs) {
        // Both ends are given, so the search stops at the end of the shorter text. When one output
        // is the beginning of the other, the first difference is the shorter one's length.
        const auto first = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
        F("baseline first difference").Add(static_cast<double>(first.first - ours.begin()));
      }
    }
    CatRoundTrip(setup, setup.keys * 2);
    // The floor repeats the size of the panel in this run, the last value added. Our session must
    // therefore come first: back() on an empty figure is undefined. The baseline's values have
    // names of their own and cannot be picked up here. The next two steps depend on the session in
    // the same way.
    AnswerFloor(setup, static_cast<std::size_t>(F("panel bytes").values.back()), setup.keys,
                "latency floor panel");
    AnswerFloor(setup, static_cast<std::size_t>(F("repaint bytes").values.back()), setup.keys,
                "latency floor repaint");
    PrintfStart(setup, static_cast<std::size_t>(F("startup bytes").values.back()));
    if (with_dialog) DialogSessions(setup);
    // The walk in both terminals; each screen's cells alike in both.
    std::vector<Vt> screens[2];
    for (int t = 0; t < 2; ++t) {
      // Only our screens are collected for the comparison of the two terminals; the baseline's
      // walk is there for its figures.
      Walk(setup, kWalkTerminals[t], {setup.menu, "", nullptr}, &screens[t]);
      if (!setup.baseline.empty()) Walk(setup, kWalkTerminals[t], {setup.baseline, "baseline ", nullptr});
    }
    // Screens are paired by their order in the walk, as far as the shorter list goes. Both
    // directions are added up, so a cell that either one counts makes the sum more than 0. One
    // cell may count twice, which does no harm, as the report asks only whether the figure is 0.
    int differing = 0;
    for (std::size_t i = 0; i < screens[0].size() && i < screens[1].size(); ++i)
      differing +=
          CellsDiffering(screens[0][i], screens[1][i]) + CellsDiffering(screens[1][i], screens[0][i]);
    F("walk cells differing between the terminals").Add(differing);
    std::fprintf(stderr, "run %d of %d done\n", run + 1, setup.runs);
  }

  if (setup.big) {
    const std::string big_dir = setup.scratch + "/big";
    const std::string big = MakeBigDisk(big_dir, disk);
    // The size gives head the same number of bytes to read as the file holds.
    struct stat st {};
    stat(big.c_str(), &st);
    for (int run = 0; run < setup.big_runs; ++run) {
      // The three measurements alternate within a run, for the same reason as above. The text
      // passed to each session is the marker its panel must show.
      HeadStart(big, st.st_size);
      DescriptionSession(setup, big_dir, "The-last-line.", "big");
      DescriptionSession(setup, disk.dir, "(the-end)", "small");
      std::fprintf(stderr, "1 GiB run %d of %d done\n", run + 1, setup.big_runs);
    }
    unlink(big.c_str());
  }

  // Comes after the last walk and before Report, which reads the walk's figures.
  SettleWalkBounds();
  Report(setup, with_dialog, setup.big);
  PrintLoad("after");
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  // With the signal ignored, writing to a reader that has gone fails with an error instead of
  // killing the bench, which would skip the removal of the scratch directory.
  signal(SIGPIPE, SIG_IGN);
  // An exception that nothing catches may end a process without unwinding its stack; catching it
  // here makes sure that the cleanup in Main has run by the time the message is printed.
  try {
    return bench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "torvanel-bench: %s\n", e.what());
    return 1;
  }
}
