// The command-line conventions the programs share, in the usual Unix form.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace cli {

// Exit statuses shared by the programs' command lines.
constexpr int kWriteError = 1;  // standard output could not be written
constexpr int kUsage = 2;       // a refused argument

// The version notice: the program and package with the version on the
// first line, then the copyright and licence lines.
std::string VersionNotice(const char* program);

// Says `line` and a line end on `to` (standard error, mostly), as the user
// reads it (on a Windows console, as its characters).
void Say(std::FILE* to, std::string_view line);

// Refuses an argument: "PROGRAM: PROBLEM" and a pointer to --help on
// `err`. Returns kUsage.
int Refuse(std::FILE* err, const char* program, const std::string& problem);

// Writes `text` to `out` as the user reads it, and tells whether it all
// arrived; when not, says so on `err` ("PROGRAM: write error: REASON").
bool Deliver(std::FILE* out, std::FILE* err, const char* program, std::string_view text);

// Writes `text` to standard output, as --help and --version do. Returns the
// exit status: 0, or kWriteError when it could not be written.
int Print(const std::string& text, const char* program);

// An argument as the messages show it: in single quotes, each control
// character (C0, DEL, and C1 as a byte or in UTF-8) and each byte that is
// not UTF-8 text as a backslash and three octal digits, so that no argument
// can send the terminal a sequence of its own.
std::string Quoted(const std::string& argument);

}  // namespace cli
