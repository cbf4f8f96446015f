#include "pix/image_file.h"

#include <algorithm>
#include <optional>

#include "cli/program.h"
#include "console/colours.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/plain_file.h"

namespace pix {

namespace {

using console::FileStatus;
using console::PlainFile;

// Whether bytes read in pieces are UTF-8 with characters of more than one
// byte, up to the end-of-file mark.
struct Utf8Watch {
  bool watching = true;
  bool valid = true;
  bool ended = false;
  console::Utf8Decoder decoder;
  std::string character;   // the bytes of the one being read
  bool wide = false;       // a character of more than one byte was read
  std::string first_wide;  // the first such that is no control character

  void Feed(std::string_view bytes) {
    for (const char c : bytes) {
      if (!watching || !valid || ended) return;
      if (c == 26 && decoder.held() == 0) {
        ended = true;
        return;
      }
      character += c;
      const console::Utf8Step step = decoder.Feed(static_cast<std::uint8_t>(c));
      if (step.kind == console::Utf8Step::Kind::kInvalid) {
        valid = false;
      } else if (step.kind == console::Utf8Step::Kind::kDone) {
        if (step.length > 1) {
          wide = true;
          if (first_wide.empty() && step.character >= 0xA0) first_wide = character;
        }
        character.clear();
      }
    }
  }
};

}  // namespace

Image ReadImage(const std::string& path) {
  // A file that must be a regular one, opened without hanging on a FIFO.
  PlainFile file(path);
  const FileStatus status = file.Status();
  if (status.kind != FileStatus::Kind::kRegular)
    console::Fail(status.kind == FileStatus::Kind::kDirectory ? "a directory, not a file"
                                                              : "not a regular file");
  Image image;
  const std::size_t n = file.ReadFull(reinterpret_cast<char*>(image.data()), image.size());
  if (n < image.size()) {
    console::Fail("only " + console::Count(static_cast<long long>(n), "byte", "bytes") +
                  "; a screen image has 4,000");
  }
  return image;
}

Verdict CheckImage(const std::string& path) {
  constexpr const char* kEnds = "; the menu would end on its error screen";
  Verdict verdict;
  std::optional<FileStatus> found;
  try {
    found = console::StatusOf(path);
  } catch (const console::Failure& failure) {
    verdict.text = "not usable: " + failure.what + kEnds;
    return verdict;
  }
  if (!found) {
    verdict.text = std::string("not usable: missing (the menu would create it empty)") + kEnds;
    return verdict;
  }
  const FileStatus& status = *found;
  if (status.kind != FileStatus::Kind::kRegular) {
    verdict.text = std::string("not usable: ") +
                   (status.kind == FileStatus::Kind::kDirectory ? "a directory" : "not a regular file") +
                   kEnds;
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
  const unsigned long long size = status.size;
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
  PlainFile file(path);
  const FileStatus status = file.Status();
  if (status.kind == FileStatus::Kind::kDirectory) console::Fail("a directory, not a file");

  // The art ends where its SAUCE record (and comment block) begins, if it
  // has one; a regular file is read from its end for it first.
  unsigned long long data_end = ~0ULL;
  result.sauce = Sauce{};
  if (status.kind == FileStatus::Kind::kRegular && status.size >= kSauceBytes) {
    const unsigned long long size = status.size;
    char record[kSauceBytes];
    const std::size_t n = file.ReadAt(record, kSauceBytes, size - kSauceBytes);
    if (n == kSauceBytes) {
      const std::size_t comments = static_cast<unsigned char>(record[104]);
      const unsigned long long comment_bytes = kSauceBytes + 5 + comments * kCommentLineBytes;
      char head[5] = {};
      std::size_t head_n = 0;
      if (comments > 0 && comment_bytes <= size) head_n = file.ReadAt(head, 5, size - comment_bytes);
      result.sauce = ParseSauce(std::string_view(record, kSauceBytes), std::string_view(head, head_n));
      if (result.sauce.present) {
        data_end = size - result.sauce.record_bytes;
      }
    }
  }

  AnsiOptions options;
  options.ice_colours = result.sauce.ice_colours;
  options.utf8 = utf8;
  AnsiConverter converter(options);
  // Art read as code page 437 is watched for UTF-8, up to its Ctrl-Z.
  Utf8Watch watch;
  watch.watching = !utf8;
  char buffer[1 << 16];
  unsigned long long taken = 0;
  while (!converter.done() && taken < data_end) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<unsigned long long>(sizeof buffer, data_end - taken));
    const std::size_t n = file.Read(buffer, want);
    if (n == 0) break;
    taken += n;
    watch.Feed(std::string_view(buffer, n));
    converter.Feed(std::string_view(buffer, n));
  }
  result.looks_utf8 = watch.watching && watch.valid && watch.wide && watch.decoder.held() == 0;
  result.first_wide_character = watch.first_wide;
  converter.Finish();
  const Conversion& conversion = converter.result();
  if (conversion.error != AnsiError::kNone) {
    std::string problem = ErrorText(conversion.error);
    if (conversion.error != AnsiError::kTooLong) {
      problem += " (byte " + std::to_string(conversion.error_offset) + ")";
    }
    console::Fail(problem);
  }
  static_cast<Conversion&>(result) = conversion;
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
