/*
 * Builds the text of failures and of the values quoted in them. Shown and Excerpt both let
 * TextCharacter decide what passes as UTF-8 text, but Shown keeps a rejected byte readable as
 * octal while Excerpt masks it with a question mark. Duration words its result through Count.
 */
#include "console/failure.h"

#include <cstring>

#include "console/cp437.h"

namespace console {

void FailWithError(std::string_view subject, int error, std::string_view hint) {
  std::string what(subject);
  what += ": ";
  what += std::strerror(error);
  if (!hint.empty()) {
    what += " (";
    what += hint;
    what += ')';
  }
  Fail(std::move(what));
}

std::string Told(std::string_view program, std::string_view context, const Failure& failure) {
  // An empty what silences the details too.
  if (failure.what.empty()) return {};
  std::string line(program);
  line += ": ";
  if (!context.empty()) {
    line += context;
    line += ": ";
  }
  line += failure.what;
  line += '\n';
  line += failure.details;
  return line;
}

namespace {

// The length of the UTF-8 character at the start of `s` that is text
// (well-formed, and no C1 control), or 0.
std::size_t TextCharacter(std::string_view s) {
  const Utf8Step step = FrontCharacter(s);
  // U+0080 to U+009F are the C1 controls, hence the bound; callers test for a first byte of 0x80
  // or more, so ASCII does not arrive here.
  return step.kind == Utf8Step::Kind::kDone && step.character >= 0xA0 ? step.length : 0;
}

void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  // The top two bits, then two groups of three: 0x1B gives \033.
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string Shown(std::string_view setting) {
  std::string out;
  for (std::size_t i = 0; i < setting.size();) {
    const auto ch = static_cast<unsigned char>(setting[i]);
    if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
      ++i;
    } else if (const std::size_t n = ch >= 0x80 ? TextCharacter(setting.substr(i)) : 0) {
      out.append(setting.substr(i, n));
      i += n;
    } else {
      // A C1 control in UTF-8 is shown whole, both its bytes.
      const Utf8Step step = ch >= 0x80 ? FrontCharacter(setting.substr(i)) : Utf8Step{};
      // C2 9B decodes to U+009B and comes out as \302\233; a byte that begins no complete
      // character goes alone, and reading resumes right after it.
      const std::size_t length = step.kind == Utf8Step::Kind::kDone ? step.length : 1;
      for (std::size_t k = 0; k < length; ++k) AppendOctal(out, static_cast<unsigned char>(setting[i + k]));
      i += length;
    }
  }
  return out;
}

std::string Excerpt(std::string_view text, std::size_t lines, std::size_t width) {
  std::string out;
  std::size_t kept = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::string line;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < raw.size() && characters < width; ++characters) {
      const auto ch = static_cast<unsigned char>(raw[i]);
      if (ch >= 0x20 && ch < 0x7F) {
        line += static_cast<char>(ch);
        ++i;
      } else if (ch == '\t') {
        line += ' ';
        ++i;
      } else if (ch == '\r') {
        ++i;  // a line redrawn in place
        // Cancels the loop's increment, so a carriage return uses none of the width; at zero the
        // unsigned count wraps and comes straight back.
        --characters;
      } else if (const std::size_t n = ch >= 0x80 ? TextCharacter(raw.substr(i)) : 0) {
        line.append(raw.substr(i, n));
        i += n;
      } else {
        line += '?';
        ++i;
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    // Tested only with another non-blank line in hand, so the dots appear just when something is
    // left out: for lines at 5, on the sixth.
    if (kept == lines) {
      out += "...\n";
      break;
    }
    out += line;
    out += '\n';
    ++kept;
  }
  return out;
}

std::string Count(long long n, std::string_view one, std::string_view many) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // 1234567 gets a comma at 4, then at 1: 1,234,567. The sign is added afterwards so that it is
  // not counted as a digit.
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  if (n < 0) digits.insert(0, "-");
  digits += ' ';
  digits += n == 1 ? one : many;
  return digits;
}

std::string Duration(std::chrono::milliseconds time) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(time).count();
  // 30000 gives 30 seconds; 1500 truncates to 1, fails the test and gives 1,500 milliseconds.
  if (whole * 1000 == time.count()) return Count(whole, "second", "seconds");
  return Count(time.count(), "millisecond", "milliseconds");
}

}  // namespace console
