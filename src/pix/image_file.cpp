#include "pix/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/program.h"
#include "console/colours.h"
#include "console/cp437.h"

namespace pix {

namespace {

// An open file descriptor, closed on leaving.
class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    if (fd_ >= 0) {
      // Non-blocking only for the open itself (a FIFO without a writer).
      const int flags = ::fcntl(fd_, F_GETFL);
      if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `count` bytes at the current position, retrying short reads.
// Returns the bytes read, or -1 on an error (errno set).
long ReadFully(int fd, char* into, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, into + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

long ReadAt(int fd, char* into, std::size_t count, off_t at) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, into + done, count - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

std::string ErrnoText() { return std::strerror(errno); }

// Opens a file that must be a regular one.
bool OpenRegular(const std::string& path, File& file, struct stat& status, std::string& problem) {
  if (file.fd() < 0) {
    problem = ErrnoText();
    return false;
  }
  if (::fstat(file.fd(), &status) != 0) {
    problem = ErrnoText();
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = S_ISDIR(status.st_mode) ? "a directory, not a file" : "not a regular file";
    return false;
  }
  (void)path;
  return true;
}

}  // namespace

bool ReadImage(const std::string& path, Image& image, std::string& problem) {
  File file(path);
  struct stat status {};
  if (!OpenRegular(path, file, status, problem)) return false;
  const long n = ReadFully(file.fd(), reinterpret_cast<char*>(image.data()), image.size());
  if (n < 0) {
    problem = ErrnoText();
    return false;
  }
  if (static_cast<std::size_t>(n) < image.size()) {
    problem = "only " + cli::Count(static_cast<unsigned long long>(n), "byte", "bytes") +
              "; a screen image has 4000";
    return false;
  }
  return true;
}

Verdict CheckImage(const std::string& path) {
  constexpr const char* kEnds = "; the menu would end on its error screen";
  Verdict verdict;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      verdict.text = std::string("not usable: missing (the menu would create it empty)") + kEnds;
    } else {
      verdict.text = "not usable: " + ErrnoText() + kEnds;
    }
    return verdict;
  }
  if (!S_ISREG(status.st_mode)) {
    verdict.text = std::string("not usable: ") + (S_ISDIR(status.st_mode) ? "a directory" : "not a regular file") +
                   kEnds;
    return verdict;
  }
  Image image;
  std::string problem;
  if (!ReadImage(path, image, problem)) {
    verdict.text = "not usable: " + problem + kEnds;
    return verdict;
  }
  verdict.usable = true;
  const auto size = static_cast<unsigned long long>(status.st_size);
  if (size > image.size()) {
    const unsigned long long extra = size - image.size();
    verdict.text = "usable; the " + cli::Count(extra, "byte", "bytes") + " after the first 4000 " +
                   (extra == 1 ? "is" : "are") + " ignored";
  } else {
    verdict.text = "usable (4000 bytes)";
  }
  return verdict;
}

bool ConvertAnsiFile(const std::string& path, AnsiFileResult& result, std::string& problem, bool utf8) {
  File file(path);
  struct stat status {};
  if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0) {
    problem = ErrnoText();
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    problem = "a directory, not a file";
    return false;
  }

  // The art ends where its SAUCE record (and comment block) begins, if it
  // has one; a regular file is read from its end for it first.
  unsigned long long data_end = ~0ULL;
  result.sauce = Sauce{};
  if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) >= kSauceBytes) {
    const off_t size = status.st_size;
    char record[kSauceBytes];
    const long n = ReadAt(file.fd(), record, kSauceBytes, size - static_cast<off_t>(kSauceBytes));
    if (n < 0) {
      problem = ErrnoText();
      return false;
    }
    if (n == static_cast<long>(kSauceBytes)) {
      const std::size_t comments = static_cast<unsigned char>(record[104]);
      const off_t comment_at = size - static_cast<off_t>(kSauceBytes + 5 + comments * kCommentLineBytes);
      char head[5] = {};
      long head_n = 0;
      if (comments > 0 && comment_at >= 0) head_n = ReadAt(file.fd(), head, 5, comment_at);
      if (head_n < 0) {
        problem = ErrnoText();
        return false;
      }
      result.sauce = ParseSauce(std::string_view(record, kSauceBytes),
                                std::string_view(head, static_cast<std::size_t>(head_n)));
      if (result.sauce.present) {
        data_end = static_cast<unsigned long long>(size) - result.sauce.record_bytes;
      }
    }
  }

  AnsiOptions options;
  options.ice_colours = result.sauce.ice_colours;
  options.utf8 = utf8;
  AnsiConverter converter(options);
  char buffer[1 << 16];
  unsigned long long taken = 0;
  while (!converter.done() && taken < data_end) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<unsigned long long>(sizeof buffer, data_end - taken));
    const ssize_t n = ::read(file.fd(), buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = ErrnoText();
      return false;
    }
    if (n == 0) break;
    taken += static_cast<unsigned long long>(n);
    converter.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (converter.Finish() != AnsiError::kNone) {
    problem = ErrorText(converter.error());
    if (converter.error() != AnsiError::kTooLong) {
      problem += " (byte " + std::to_string(converter.error_offset()) + ")";
    }
    return false;
  }
  result.image = converter.image();
  result.used_bit7 = converter.used_bit7();
  result.unmapped = converter.unmapped();
  result.dropped_rows = converter.dropped_rows();
  result.empty_row_line_ends = converter.empty_row_line_ends();
  result.first_empty_row = converter.first_empty_row();
  return true;
}

std::string ImageToAnsi(const Image& image) {
  std::string out;
  out.reserve(image.size() * 3);
  for (int row = 1; row <= console::Screen::kRows; ++row) {
    int current = -1;
    for (int column = 1; column <= console::Screen::kColumns; ++column) {
      const int attribute = console::AttrAt(image, row, column);
      if (attribute != current) {
        const int fore = attribute & 15;
        const int back = (attribute >> 4) & 7;
        out += "\x1b[0;";
        out += std::to_string(console::SgrForeground(fore));
        out += ';';
        out += std::to_string(console::SgrBackground(back));
        if (attribute & 0x80) out += ";5";
        out += 'm';
        current = attribute;
      }
      out += console::GlyphUtf8(console::CharAt(image, row, column));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace pix
