// Whole-file reading and writing for the companion programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The file's bytes, or nullopt when it cannot be read (errno tells why).
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes the bytes in place of the file; false when that fails.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tools
