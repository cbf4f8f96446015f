// Files named by a path, as the tools read and write them (not the disk's
// files of the program, which port.h opens): opened without ever
// hanging, their kind and size, read from where they stand or at an
// offset, written whole. What a failure says is the system's reason alone;
// the caller names the file. Each port implements it (port.h's list).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace console {

struct FileStatus {
  enum class Kind { kRegular, kDirectory, kOther };
  Kind kind = Kind::kOther;
  unsigned long long size = 0;  // of a regular file
};

// The status of the file at `path` (a link followed); none when there is
// no such file. Throws Failure with the system's reason when it cannot be
// had otherwise.
std::optional<FileStatus> StatusOf(const std::string& path);

class PlainFile {
 public:
  // Opens `path` for reading without hanging on it (a FIFO without a
  // writer, a device that waits); reads then wait as usual. Throws Failure
  // with the system's reason.
  explicit PlainFile(const std::string& path);
  ~PlainFile();
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  // Throws Failure with the system's reason.
  FileStatus Status() const;

  // One read of at most `count` bytes from where the file stands: what
  // there is (a stream's reader waits for some), none at its end. Throws
  // Failure with the system's reason.
  std::size_t Read(char* into, std::size_t count);
  // `count` bytes from where the file stands, through short reads; fewer
  // (down to none) at its end.
  std::size_t ReadFull(char* into, std::size_t count);
  // The same at `offset`, without moving where the file stands.
  std::size_t ReadAt(char* into, std::size_t count, unsigned long long offset);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes `path` a file holding exactly `bytes` (created, or emptied first).
// Throws Failure with the system's reason when that fails.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// Whether standard output is a terminal (on Windows: a console).
bool StandardOutputIsTerminal();

}  // namespace console
