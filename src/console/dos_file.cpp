/*
 * Reads one file through a fixed buffer, as counted bytes or as lines, by the mode Open set.
 * ReadBytes, AtEnd and ReadLine all draw on Fill, which reads again only once position_ has caught
 * up with length_, so what one call leaves serves the next.
 */
#include "console/dos_file.h"

#include <algorithm>
#include <cstring>

#include "console/failure.h"

namespace console {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}  // namespace

std::optional<std::string> FindDosFile(std::string_view name) { return platform::FindDosFile(name); }

void DosFile::Open(std::string_view name, Mode mode) {
  Close();
  file_ = platform::OpenDosFile(name, mode == Mode::kBytes);
  mode_ = mode;
  buffer_.resize(kBufferSize);
  position_ = length_ = 0;
}

void DosFile::OpenForBytes(std::string_view name) { Open(name, Mode::kBytes); }

void DosFile::OpenForLines(std::string_view name) { Open(name, Mode::kLines); }

void DosFile::Close() {
  file_.reset();
  mode_ = Mode::kClosed;
  position_ = length_ = 0;
}

bool DosFile::Fill() {
  if (position_ < length_) return true;
  position_ = 0;
  length_ = file_->Read(buffer_.data(), buffer_.size());
  return length_ > 0;
}

std::string DosFile::ReadBytes(int count) {
  if (mode_ != Mode::kBytes || count < 0) Fail("a file read with no file open for it");
  std::string result;
  while (result.size() < static_cast<std::size_t>(count) && Fill()) {
    // With count 100000 and full reads of 65536, the first pass takes 65536 and the second 34464.
    const std::size_t take = std::min(length_ - position_, static_cast<std::size_t>(count) - result.size());
    result.append(&buffer_[position_], take);
    position_ += take;
  }
  return result;
}

bool DosFile::AtEnd() {
  if (mode_ == Mode::kClosed) Fail("a file read with no file open for it");
  // In byte mode a 26 counts as the end here, yet ReadBytes still returns it as data.
  return !Fill() || buffer_[position_] == 26;
}

std::string DosFile::ReadLine(std::size_t keep, const std::function<bool()>& on_long_line) {
  if (mode_ != Mode::kLines) Fail("a file read with no file open for it");
  if (AtEnd()) Fail(file_->name() + ": no line to read (empty, or ended by Ctrl-Z)");
  std::string line;
  int buffers = 0;
  while (Fill()) {
    if (++buffers >= 2 && on_long_line && !on_long_line()) return line;
    const char* start = &buffer_[position_];
    const std::size_t available = length_ - position_;
    const void* cr = std::memchr(start, 13, available);
    // Ctrl-Z is sought only before the CR; one after it is left for the next call.
    const std::size_t scan = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : available;
    const void* eof = std::memchr(start, 26, scan);
    const std::size_t text = eof ? static_cast<std::size_t>(static_cast<const char*>(eof) - start) : scan;
    // With keep at 1024 and 1000 bytes held, 100 more add 24, but position_ passes all 100.
    if (line.size() < keep) line.append(start, std::min(text, keep - line.size()));
    position_ += text;
    if (eof) return line;  // Ctrl-Z stays: it ends the file
    if (cr) {
      ++position_;
      // The CR may be the buffer's last byte, so Fill loads more before the LF is looked for.
      if (Fill() && buffer_[position_] == 10) ++position_;
      return line;
    }
  }
  return line;
}

}  // namespace console
