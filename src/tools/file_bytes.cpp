/*
 * Moves whole files between disk and memory as plain bytes, and hands a failed open, read, write
 * or close to console::FailWithError with the path and the error number.
 */
#include "tools/file_bytes.h"

#include <cerrno>
#include <cstdio>

#include "console/failure.h"

namespace tools {

std::string ReadWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) console::FailWithError(path, errno);
  std::string bytes;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  // Kept before fclose, which may change errno.
  const int error = errno;
  std::fclose(file);
  if (failed) console::FailWithError(path, error);
  return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) console::FailWithError(path, errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  // Buffered bytes may reach the disk only here, so a full disk can show at the close.
  if (std::fclose(file) != 0) console::FailWithError(path, errno);
  if (!written) console::FailWithError(path, error);
}

}  // namespace tools
