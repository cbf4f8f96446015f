#include "cli/program.h"

#include <cerrno>
#include <cstring>

namespace cli {

std::string VersionNotice(const char* program) {
  std::string text = program;
  text += " (Torvanel menu) " TORVANEL_VERSION
          "\n"
          "Copyright (C) 2026 the Torvanel menu authors\n"
          "License MIT: <https://opensource.org/licenses/MIT>.\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

int Refuse(std::FILE* err, const char* program, const std::string& problem) {
  std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", program, problem.c_str(), program);
  std::fflush(err);
  return kUsage;
}

bool Delivered(std::FILE* out, std::FILE* err, const char* program) {
  errno = 0;
  const bool flushed = std::fflush(out) == 0;
  const int reason = errno;
  if (flushed && !std::ferror(out)) return true;
  // An error from an earlier write leaves no reason behind.
  if (!flushed && reason != 0) {
    std::fprintf(err, "%s: write error: %s\n", program, std::strerror(reason));
  } else {
    std::fprintf(err, "%s: write error\n", program);
  }
  std::fflush(err);
  return false;
}

int Print(const std::string& text, const char* program) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return Delivered(stdout, stderr, program) ? 0 : kWriteError;
}

std::string Quoted(const std::string& argument) {
  std::string text = "'";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      text += '\\';
      text += static_cast<char>('0' + (byte >> 6));
      text += static_cast<char>('0' + ((byte >> 3) & 7));
      text += static_cast<char>('0' + (byte & 7));
    } else {
      text += c;
    }
  }
  text += '\'';
  return text;
}

}  // namespace cli
