/*
 * Words the command line's messages and turns their outcome into exit statuses. Everything goes
 * out through console::WriteStandard: Print calls Deliver, which reports a failed write through
 * Say, and Refuse uses Say directly.
 */
#include "cli/program.h"

#include "console/failure.h"
#include "console/program.h"

namespace cli {

std::string VersionNotice(const char* program) {
  std::string text = program;
  // The literals join at compile time, so TORVANEL_VERSION must itself be a string literal.
  text += " (Torvanel menu) " TORVANEL_VERSION
          "\n"
          "Copyright (C) 2026 the Torvanel menu authors\n"
          "License MIT: <https://opensource.org/licenses/MIT>.\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

void Say(std::FILE* to, std::string_view line) {
  std::string text(line);
  text += '\n';
  std::string reason;
  // The result and `reason` are dropped: Deliver reports its own failures through Say, so
  // reporting one here could go round in circles.
  console::WriteStandard(to, text, reason);
}

int Refuse(std::FILE* err, const char* program, const std::string& problem) {
  Say(err, std::string(program) + ": " + problem + "\nTry '" + program + " --help' for more information.");
  return kUsage;
}

bool Deliver(std::FILE* out, std::FILE* err, const char* program, std::string_view text) {
  std::string reason;
  if (console::WriteStandard(out, text, reason)) return true;
  Say(err, std::string(program) + ": write error" + (reason.empty() ? "" : ": " + reason));
  return false;
}

int Print(const std::string& text, const char* program) {
  return Deliver(stdout, stderr, program, text) ? 0 : kWriteError;
}

std::string Quoted(const std::string& argument) { return "'" + console::Shown(argument) + "'"; }

}  // namespace cli
