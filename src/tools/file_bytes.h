// Whole-file reading and writing for the companion programs.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// The file's bytes. Throws console::Failure ("PATH: reason") when it cannot
// be read.
std::string ReadWholeFile(const std::string& path);

// Writes the bytes in place of the file. Throws console::Failure ("PATH:
// reason") when that fails.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tools
