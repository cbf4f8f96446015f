#include "pix/image_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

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

namespace {

// What the SAUCE record of a file says it is, when that is not a screen
// image 80 columns wide; empty otherwise.
std::string SauceSays(const Sauce& sauce) {
  if (!sauce.present) return {};
  if (sauce.data_type == kSauceBinaryText) {
    if (sauce.file_type == 40) return {};
    return "binary text " + std::to_string(sauce.file_type * 2) + " columns wide";
  }
  if (sauce.data_type == kSauceCharacter) return sauce.file_type == 1 ? "ANSI art" : "character art";
  if (sauce.data_type == 0) return {};
  return "no text screen (data type " + std::to_string(sauce.data_type) + ")";
}

// The ANSI escape sequences (ESC [, parameters, a final byte) in `bytes`:
// how many, the first and where it starts.
struct Sequences {
  long count = 0;
  std::size_t first_at = 0;
  std::string first;
};

void CountSequences(std::string_view bytes, Sequences& found) {
  for (std::size_t at = bytes.find('\x1b'); at != std::string_view::npos; at = bytes.find('\x1b', at + 1)) {
    if (at + 2 >= bytes.size() || bytes[at + 1] != '[') continue;
    std::size_t end = at + 2;
    while (end < bytes.size() && end < at + 18 &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    if (end >= bytes.size() || bytes[end] < 0x40 || bytes[end] > 0x7E) continue;
    if (found.count++ == 0) {
      found.first_at = at;
      found.first = "ESC" + std::string(bytes.substr(at + 1, end - at));
    }
  }
}

std::string JoinedWithAnd(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

}  // namespace

std::string PictureWarning(const std::string& path, const std::string& shown) {
  constexpr unsigned long long kImage = std::tuple_size_v<Image>;
  // Art for a menu is small: this much is enough to know it by.
  constexpr unsigned long long kLooked = 1 << 20;
  PlainFile file(path);
  const FileStatus status = file.Status();
  if (status.kind != FileStatus::Kind::kRegular) return {};
  const unsigned long long size = status.size;
  Sauce sauce;
  if (size >= kSauceBytes) {
    char record[kSauceBytes];
    if (file.ReadAt(record, kSauceBytes, size - kSauceBytes) == kSauceBytes) {
      const std::size_t comments = static_cast<unsigned char>(record[104]);
      const unsigned long long comment_bytes = kSauceBytes + 5 + comments * kCommentLineBytes;
      char head[5] = {};
      std::size_t head_n = 0;
      if (comments > 0 && comment_bytes <= size) head_n = file.ReadAt(head, 5, size - comment_bytes);
      sauce = ParseSauce(std::string_view(record, kSauceBytes), std::string_view(head, head_n));
    }
  }
  // The picture's own bytes: before the record, and before the end-of-file
  // mark that editors put after a picture.
  unsigned long long data = sauce.present ? size - sauce.record_bytes : size;
  if (data > 0) {
    char last = 0;
    if (file.ReadAt(&last, 1, data - 1) == 1 && last == 26) --data;
  }
  Sequences sequences;
  std::string bytes(static_cast<std::size_t>(std::min(data, kLooked)), '\0');
  bytes.resize(file.ReadAt(bytes.data(), bytes.size(), 0));
  CountSequences(bytes, sequences);
  std::vector<std::string> reasons;
  const std::string says = SauceSays(sauce);
  if (!says.empty()) reasons.push_back("its SAUCE record says it is " + says);
  if (sequences.count > 0) {
    reasons.push_back("it holds " +
                      console::Count(sequences.count, "ANSI escape sequence", "ANSI escape sequences") +
                      (data > kLooked ? " in its first MiB" : "") + " (the first, " + sequences.first +
                      ", at byte " + std::to_string(sequences.first_at) + ")");
  }
  if (data > kImage) {
    reasons.push_back("it has " + console::Count(static_cast<long long>(data), "byte", "bytes") +
                      (sauce.present ? " before its SAUCE record" : "") + " where a screen image has 4,000");
  }
  if (reasons.empty()) return {};
  const bool art = sequences.count > 0 || sauce.data_type == kSauceCharacter;
  return JoinedWithAnd(reasons) + "; the menu paints its first 4,000 bytes as cells" +
         (sequences.count > 0 ? ", escape sequences and all" : "") +
         (art ? "; fix: if it is ANSI art, convert it: torvanel-pix from-ansi " + shown + " -o " + shown
              : "; fix: save the picture as 80 x 25 cells, 4,000 bytes (torvanel-pix from-ansi converts "
                "ANSI art)");
}

Verdict CheckImage(const std::string& path, const std::string& shown) {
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
  std::string warning;
  try {
    warning = PictureWarning(path, shown);
  } catch (const console::Failure&) {
    // Read once already: nothing more to say of it.
  }
  const unsigned long long size = status.size;
  if (!warning.empty()) {
    verdict.text = "usable; warning: " + warning;
  } else if (size > image.size()) {
    const unsigned long long extra = size - image.size();
    verdict.text = "usable; the " + console::Count(static_cast<long long>(extra), "byte", "bytes") +
                   " after the first 4,000 " +
                   (extra == 1 ? "is an end-of-file mark" : "are its SAUCE record") +
                   ", which the menu never reads";
  } else {
    verdict.text = "usable (4,000 bytes)";
  }
  return verdict;
}

AnsiFileResult ConvertAnsiFile(const std::string& path, bool utf8) {
  AnsiFileResult result;
#ifndef _WIN32
  // A FIFO that no writer has opened yet reads as empty: its art is waited
  // for, as any reader of a FIFO waits, by an open that returns once a
  // writer has it. Held open to the end, it keeps what the writer writes
  // for the reads below, even after the writer is gone.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> writer_known(nullptr, std::fclose);
  std::error_code error;
  if (std::filesystem::status(path, error).type() == std::filesystem::file_type::fifo) {
    writer_known.reset(std::fopen(path.c_str(), "rb"));
  }
#endif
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
