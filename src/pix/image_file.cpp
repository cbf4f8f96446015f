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
#include "console/failure.h"
#include "console/posix/io.h"

namespace pix {

namespace {

using console::posix::ReadAll;
using console::posix::UniqueFd;

// Opens a file that must be a regular one, without hanging on a FIFO.
UniqueFd OpenRegular(const std::string& path, struct stat& status) {
  UniqueFd fd = console::posix::OpenWithoutHanging(path, O_RDONLY, /*keep_non_blocking=*/false);
  if (!fd || ::fstat(fd.get(), &status) != 0) console::Fail(std::strerror(errno));
  if (!S_ISREG(status.st_mode))
    console::Fail(S_ISDIR(status.st_mode) ? "a directory, not a file" : "not a regular file");
  return fd;
}

}  // namespace

Image ReadImage(const std::string& path) {
  struct stat status {};
  const UniqueFd fd = OpenRegular(path, status);
  Image image;
  const long n = ReadAll(fd.get(), reinterpret_cast<char*>(image.data()), image.size());
  if (n < 0) console::Fail(std::strerror(errno));
  if (static_cast<std::size_t>(n) < image.size()) {
    console::Fail("only " + console::Count(n, "byte", "bytes") + "; a screen image has 4,000");
  }
  return image;
}

Verdict CheckImage(const std::string& path) {
  constexpr const char* kEnds = "; the menu would end on its error screen";
  Verdict verdict;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      verdict.text = std::string("not usable: missing (the menu would create it empty)") + kEnds;
    } else {
      verdict.text = "not usable: " + std::string(std::strerror(errno)) + kEnds;
    }
    return verdict;
  }
  if (!S_ISREG(status.st_mode)) {
    verdict.text = std::string("not usable: ") +
                   (S_ISDIR(status.st_mode) ? "a directory" : "not a regular file") + kEnds;
    return verdict;
  }
  Image image;
  try {
    image = ReadImage(path);
  } catch (const console::Failure& failure) {
    verdict.text = "not usable: " + failure.what + kEnds;
    return verdict;
  }
  verdict.usable = true;
  const auto size = static_cast<unsigned long long>(status.st_size);
  if (size > image.size()) {
    const unsigned long long extra = size - image.size();
    verdict.text = "usable; the " + console::Count(static_cast<long long>(extra), "byte", "bytes") +
                   " after the first 4,000 " + (extra == 1 ? "is" : "are") + " ignored";
  } else {
    verdict.text = "usable (4,000 bytes)";
  }
  return verdict;
}

AnsiFileResult ConvertAnsiFile(const std::string& path, bool utf8) {
  AnsiFileResult result;
  struct stat status {};
  const UniqueFd file = console::posix::OpenWithoutHanging(path, O_RDONLY, /*keep_non_blocking=*/false);
  if (!file || ::fstat(file.get(), &status) != 0) console::Fail(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) console::Fail("a directory, not a file");

  // The art ends where its SAUCE record (and comment block) begins, if it
  // has one; a regular file is read from its end for it first.
  unsigned long long data_end = ~0ULL;
  result.sauce = Sauce{};
  if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) >= kSauceBytes) {
    const off_t size = status.st_size;
    char record[kSauceBytes];
    const long n = ReadAll(file.get(), record, kSauceBytes, size - static_cast<off_t>(kSauceBytes));
    if (n < 0) console::Fail(std::strerror(errno));
    if (n == static_cast<long>(kSauceBytes)) {
      const std::size_t comments = static_cast<unsigned char>(record[104]);
      const off_t comment_at = size - static_cast<off_t>(kSauceBytes + 5 + comments * kCommentLineBytes);
      char head[5] = {};
      long head_n = 0;
      if (comments > 0 && comment_at >= 0) head_n = ReadAll(file.get(), head, 5, comment_at);
      if (head_n < 0) console::Fail(std::strerror(errno));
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
    const ssize_t n = ::read(file.get(), buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      console::Fail(std::strerror(errno));
    }
    if (n == 0) break;
    taken += static_cast<unsigned long long>(n);
    converter.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (converter.Finish() != AnsiError::kNone) {
    std::string problem = ErrorText(converter.error());
    if (converter.error() != AnsiError::kTooLong) {
      problem += " (byte " + std::to_string(converter.error_offset()) + ")";
    }
    console::Fail(problem);
  }
  static_cast<Conversion&>(result) = converter.Result();
  return result;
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
