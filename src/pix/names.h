// File names in torvanel-pix's messages: what the tool prints of a name
// never sends the terminal a sequence of its own, and reads as the system
// writes names.
#pragma once

#include <string>

namespace pix {

// A file name or path as every message shows it: as it is when it holds
// only characters that need no quoting on this system; otherwise in the
// system's quotes (single on POSIX, double on Windows), each control
// character (C0, DEL, C1) and each byte that is not UTF-8 text as a
// backslash and three octal digits.
std::string ShownName(const std::string& path);

// `name` inside the directory `dir`, joined with the system's separator
// (none is added after one that is there).
std::string JoinedPath(const std::string& dir, const std::string& name);

}  // namespace pix
