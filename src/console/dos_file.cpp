#include "console/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "console/console_state.h"

namespace console {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;

bool EqualIgnoringCase(std::string_view a, const char* b) {
  const std::size_t n = std::strlen(b);
  return n == a.size() && strncasecmp(a.data(), b, n) == 0;
}
}  // namespace

std::string ResolveDosName(std::string_view name) {
  std::string exact(name);
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  std::string found;
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir)) {
      if (EqualIgnoringCase(name, entry->d_name) && (found.empty() || found > entry->d_name)) {
        found = entry->d_name;
      }
    }
    closedir(dir);
  }
  return found.empty() ? exact : found;
}

void DosFile::Open(const std::string& path, Mode mode) {
  Close();
  // O_NONBLOCK: opening a FIFO or a device must never hang; anything but a
  // regular file is refused below.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) FailWithError(path, errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    FailWithError(path, error);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    Fail(path + (S_ISDIR(st.st_mode) ? ": a directory, not a file" : ": not a regular file"));
  }
  name_ = path;
  fd_ = fd;
  mode_ = mode;
  buffer_.resize(kBufferSize);
  position_ = length_ = 0;
}

void DosFile::OpenForBytes(std::string_view name) {
  const std::string path = ResolveDosName(name);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    // A missing file is created empty, never through a symbolic link.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) FailWithError(path + " (missing, and cannot be made)", errno);
    close(fd);
  }
  Open(path, Mode::kBytes);
}

void DosFile::OpenForLines(std::string_view name) { Open(ResolveDosName(name), Mode::kLines); }

void DosFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  mode_ = Mode::kClosed;
  position_ = length_ = 0;
}

bool DosFile::Fill() {
  if (position_ < length_) return true;
  for (;;) {
    const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWithError(name_, errno);
    position_ = 0;
    length_ = static_cast<std::size_t>(n);
    return n > 0;
  }
}

std::string DosFile::ReadBytes(int count) {
  if (mode_ != Mode::kBytes || count < 0) Fail("a file read with no file open for it");
  std::string result;
  while (result.size() < static_cast<std::size_t>(count) && Fill()) {
    const std::size_t take =
        std::min(length_ - position_, static_cast<std::size_t>(count) - result.size());
    result.append(&buffer_[position_], take);
    position_ += take;
  }
  return result;
}

bool DosFile::AtEnd() {
  if (mode_ == Mode::kClosed) Fail("a file read with no file open for it");
  return !Fill() || buffer_[position_] == 26;
}

std::string DosFile::ReadLine(std::size_t keep, const std::function<bool()>& on_long_line) {
  if (mode_ != Mode::kLines) Fail("a file read with no file open for it");
  if (AtEnd()) Fail(name_ + ": no line to read (empty, or ended by Ctrl-Z)");
  std::string line;
  int buffers = 0;
  while (Fill()) {
    if (++buffers >= 2 && on_long_line && !on_long_line()) return line;
    const char* start = &buffer_[position_];
    const std::size_t available = length_ - position_;
    const void* cr = std::memchr(start, 13, available);
    const std::size_t scan = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start)
                                : available;
    const void* eof = std::memchr(start, 26, scan);
    const std::size_t text = eof ? static_cast<std::size_t>(static_cast<const char*>(eof) - start)
                                 : scan;
    if (line.size() < keep) line.append(start, std::min(text, keep - line.size()));
    position_ += text;
    if (eof) return line;  // Ctrl-Z stays: it ends the file
    if (cr) {
      ++position_;
      if (Fill() && buffer_[position_] == 10) ++position_;
      return line;
    }
  }
  return line;
}

// ---- The console's file operations ----

void OpenForBytes(std::string_view name) {
  Settle();
  Current().file.OpenForBytes(name);
}

Text ReadBytes(int count) { return Current().file.ReadBytes(count); }

void OpenForLines(std::string_view name) {
  Settle();
  Current().file.OpenForLines(name);
}

Text ReadFileLine() {
  // A line longer than the buffer may take a while to read (a file can be
  // endless): what is drawn so far is shown first, and the terminal is
  // attended to at every buffer. A break then makes the rest of the line
  // moot, as the program ends at its next write.
  bool flushed = false;
  return Current().file.ReadLine(kMaxLineKept, [&flushed] {
    if (!flushed) {
      flushed = true;
      Current().backend->Flush(Current().screen);
    }
    Attend(/*defer_break=*/true);
    return !Current().keyboard.BreakPending();
  });
}

bool AtEndOfFile() { return Current().file.AtEnd(); }

void CloseFiles() { Current().file.Close(); }

}  // namespace console
