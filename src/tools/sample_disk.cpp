/*
 * Builds disk bytes from text held in memory, and refuses bad input with the name of the source
 * and a line number. Both public functions split their text with Lines and convert it with
 * LineBytes, one byte for each character. MakeDosText joins the converted lines, while
 * MakeScreenImage also reads a colour layer and interleaves the two. The layers are checked in
 * full before the image is put together, so its last loop can index rows and legend without tests
 * of its own.
 */
#include "tools/sample_disk.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "console/cp437.h"
#include "console/failure.h"

namespace tools {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

[[noreturn]] void Refuse(const std::string& source, int line, const std::string& what) {
  console::Fail(source + " line " + std::to_string(line) + ": " + what);
}

// The lines of a text, without their line ends; a last line without an end
// still counts, an end at the very end adds no empty line.
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into the caller's text and last only as long as it does. "a\n\nb" gives three
  // lines, the middle one empty; an empty text gives none.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Decodes one UTF-8 character from the front of `text`; nullopt when the
// bytes are not well-formed UTF-8.
std::optional<char32_t> NextCharacter(std::string_view& text) {
  const console::Utf8Step step = console::FrontCharacter(text);
  if (step.kind != console::Utf8Step::Kind::kDone) return std::nullopt;
  text.remove_prefix(step.length);
  return step.character;
}

// The code page 437 bytes of one line of UTF-8 text.
std::string LineBytes(std::string_view line, const std::string& source, int number) {
  // Looked for before decoding, so that a source with CR LF ends gets a message that names the
  // cause.
  if (!line.empty() && line.back() == '\r') Refuse(source, number, "carriage return in the source");
  std::string bytes;
  while (!line.empty()) {
    const std::optional<char32_t> character = NextCharacter(line);
    if (!character) Refuse(source, number, "not UTF-8");
    const int byte = console::ByteOfGlyph(*character);
    // A negative result means that the character has no byte. The euro sign, for one, is reported
    // as U+20AC.
    if (byte < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*character));
      Refuse(source, number, std::string("character ") + code + " has no code page 437 byte");
    }
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string MakeScreenImage(std::string_view characters, std::string_view colours) {
  const std::vector<std::string_view> char_lines = Lines(characters);
  if (char_lines.size() != kRows) {
    // The count belongs to no single line, so the number given is that of the last line, or 0 for
    // an empty text.
    Refuse("characters", static_cast<int>(char_lines.size()),
           "the screen has " + std::to_string(char_lines.size()) + " lines, not 25");
  }
  std::vector<std::string> glyph_rows;
  for (int row = 0; row < kRows; ++row) {
    std::string bytes = LineBytes(char_lines[static_cast<std::size_t>(row)], "characters", row + 1);
    // Each character is one byte by now, so this size counts characters and not UTF-8 bytes.
    if (bytes.size() > kColumns) Refuse("characters", row + 1, "longer than 80 characters");
    bytes.resize(kColumns, ' ');
    glyph_rows.push_back(std::move(bytes));
  }

  std::array<int, 256> legend{};
  // -1 marks a letter without a meaning; 0 would not do, as 00 is a valid attribute.
  legend.fill(-1);
  std::vector<std::string_view> colour_rows;
  const std::vector<std::string_view> colour_lines = Lines(colours);
  for (std::size_t i = 0; i < colour_lines.size(); ++i) {
    const std::string_view line = colour_lines[i];
    const int number = static_cast<int>(i) + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line.substr(0, 7) == "legend ") {
      // "legend X HH meaning"
      const bool well_formed =
          line.size() >= 11 && line[8] == ' ' && static_cast<unsigned char>(line[7]) > ' ' &&
          static_cast<unsigned char>(line[7]) < 127 && (line.size() == 11 || line[11] == ' ');
      // X sits at offset 7 and the digits at 9 and 10, which makes 11 the shortest length; a
      // longer line needs a space at 11.
      if (!well_formed) Refuse("colours", number, "legend line is not \"legend X HH meaning\"");
      const int high = HexDigit(line[9]);
      const int low = HexDigit(line[10]);
      if (high < 0 || low < 0) Refuse("colours", number, "attribute is not two hexadecimal digits");
      const auto letter = static_cast<unsigned char>(line[7]);
      if (legend[letter] >= 0) Refuse("colours", number, "letter defined twice");
      // "1F" becomes 1 * 16 + 15 = 31.
      legend[letter] = high * 16 + low;
      continue;
    }
    if (line.size() != kColumns) Refuse("colours", number, "a row must have exactly 80 letters");
    for (const char letter : line) {
      // Rows are checked as they are read, so a letter's legend line must come before the first
      // row that uses it.
      if (legend[static_cast<unsigned char>(letter)] < 0) {
        Refuse("colours", number, std::string("letter '") + letter + "' is not in the legend");
      }
    }
    colour_rows.push_back(line);
  }
  if (colour_rows.size() != kRows) {
    Refuse("colours", static_cast<int>(colour_lines.size()),
           "there are " + std::to_string(colour_rows.size()) + " rows, not 25");
  }

  std::string image;
  image.reserve(kRows * kColumns * 2);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // A cell is its glyph byte followed by its attribute byte. Counting from 0, row 1 column 2
      // starts at offset (80 + 2) * 2 = 164.
      image += glyph_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const auto letter = static_cast<unsigned char>(
          colour_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
      image += static_cast<char>(legend[letter]);
    }
  }
  return image;
}

std::string MakeDosText(std::string_view utf8) {
  std::string bytes;
  const std::vector<std::string_view> lines = Lines(utf8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += LineBytes(lines[i], "text", static_cast<int>(i) + 1);
    // Added to the last line too, even when the source leaves it without an end.
    bytes += "\r\n";
  }
  bytes += '\x1a';
  return bytes;
}

}  // namespace tools
