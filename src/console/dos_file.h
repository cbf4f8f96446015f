// One open file of the current directory, found by its DOS name (by the
// system, port.h), read in a bounded buffer by the rules of a DOS file.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/port.h"

namespace console {

// The file of the current directory that the program would open for a DOS
// name, whatever the letter case of its name: its name as the system has
// it, or nothing when there is no such file. Checks a disk as the program
// reads it.
std::optional<std::string> FindDosFile(std::string_view name);

class DosFile {
 public:
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile() { Close(); }

  // Both throw Failure; only regular files open.
  void OpenForBytes(std::string_view name);  // creates a missing file empty
  void OpenForLines(std::string_view name);
  void Close();

  std::string ReadBytes(int count);
  // The next line by the rules of a DOS text file: CR ends a line, an LF
  // right after it belongs to the line end, Ctrl-Z ends the file. At most
  // `keep` bytes of the line are returned; the rest is read and skipped.
  // `on_long_line` runs before each further buffer of a line that goes on
  // past the first, as the reading may take a while; when it says false,
  // the reading stops there and the line so far is returned.
  std::string ReadLine(std::size_t keep, const std::function<bool()>& on_long_line = {});
  bool AtEnd();  // no byte left, or the next byte is Ctrl-Z

 private:
  enum class Mode { kClosed, kBytes, kLines };
  void Open(std::string_view name, Mode mode);
  bool Fill();  // false at the end of the file
  std::unique_ptr<platform::File> file_;
  Mode mode_ = Mode::kClosed;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
};

}  // namespace console
