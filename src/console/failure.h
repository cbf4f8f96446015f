// How work in hand is abandoned. A failed operation throws Failure, which
// the menu's error screen catches; the end of the program throws
// ProgramEnd, which only the program's entry catches.
//
// A failure says what failed and why, for the user to read once the
// terminal is theirs again; the screen never shows it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace console {

struct Failure {
  // One line: the operation and the file or setting, the system's reason
  // and, for a setting the user can change, a hint. Empty: nothing to say.
  std::string what;
  // Lines to show after it (what a print command said); may be empty.
  std::string details;
};

struct ProgramEnd {
  int status = 0;  // exit status
  int signal = 0;  // non-zero: end by this signal once the terminal is restored
  // What to tell the user on standard error once the terminal is restored:
  // the failure that led to the error screen.
  Failure failure;
  // The program ended itself on a page it had just cleared, with nothing
  // written since (its exit after Q): the page holds nothing for the user
  // to see, and the display is given back empty in its own colours rather
  // than in the PC's. Never set for an end by Ctrl+Break, which leaves the
  // screen as it is, nor by a signal.
  bool screen_cleared = false;
};

[[noreturn]] inline void Fail(std::string what = {}, std::string details = {}) {
  throw Failure{std::move(what), std::move(details)};
}

// "subject: the system's reason for `error`", and " (hint)" when there is one.
[[noreturn]] void FailWithError(std::string_view subject, int error, std::string_view hint = {});

// What standard error is told of a failure: "PROGRAM: [CONTEXT: ]what" and
// a line end, then the details; nothing when the failure says nothing.
std::string Told(std::string_view program, std::string_view context, const Failure& failure);

// A setting's value (a path, a command) as a diagnostic shows it: each
// control character (C0, DEL, and C1 as a byte or in its UTF-8 form) and
// each byte that is not UTF-8 text as a backslash and three octal digits,
// so that no setting can send the terminal a sequence of its own.
std::string Shown(std::string_view setting);

// Another program's words, made fit to show after a failure: at most
// `lines` lines (then "..."), each cut to `width` characters, with control
// characters and bytes that are not UTF-8 text shown as '?'; blank lines
// and trailing blanks dropped. Each line ends in a line feed.
std::string Excerpt(std::string_view text, std::size_t lines = 5, std::size_t width = 160);

// The number with thousands separated by commas, and the noun in the
// number it agrees with: "1 byte", "3,999 bytes".
std::string Count(long long n, std::string_view one, std::string_view many);

// A time as whole seconds when it is some ("30 seconds"), else as
// milliseconds ("300 milliseconds").
std::string Duration(std::chrono::milliseconds time);

}  // namespace console
