// ANSI art (code page 437 text with ESC [ cursor and colour sequences, as
// DOS ANSI art editors save it) turned into a 4,000-byte menu screen image.
//
// The converter is fed the file in pieces, so a file of any size is read in
// bounded memory; it keeps only the top 25 rows of its 80-column canvas.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/screen.h"

namespace pix {

// A screen image: 2,000 cells of a character byte and an attribute byte.
using Image = console::Screen::Memory;

// An image of blanks, light grey on black: a PC screen after CLS.
Image BlankImage();

// What the record at the end of an ANSI art file says (the 128-byte SAUCE
// record, "SAUCE00" first, optionally preceded by a "COMNT" block).
struct Sauce {
  bool present = false;
  bool ice_colours = false;      // flags bit 0: no blink, bright backgrounds
  std::uint16_t width = 0;       // character width the art was drawn for
  std::size_t record_bytes = 0;  // record plus comment block
  std::uint8_t data_type = 0;    // 1 character art, 5 binary text, ...
  std::uint8_t file_type = 0;    // of character art: 1 ANSI; of binary text: half its width
};

// The data types of a SAUCE record that matter here.
constexpr std::uint8_t kSauceCharacter = 1;
constexpr std::uint8_t kSauceBinaryText = 5;

constexpr std::size_t kSauceBytes = 128;
constexpr std::size_t kCommentLineBytes = 64;

// Reads a SAUCE record from the last 128 bytes of a file. `comment_head` is
// the 5 bytes where the comment block would start (empty when the file is
// too short for it).
Sauce ParseSauce(std::string_view last_128, std::string_view comment_head);

struct AnsiOptions {
  // iCE colours: SGR 5 and SGR 100-107 ask for a bright background. Both
  // kinds of art keep that request in bit 7 of the attribute.
  bool ice_colours = false;
  // UTF-8 text as a terminal shows it (what to-ansi prints, or a capture
  // of a terminal's screen with its colours): each character is taken back
  // to its code page 437 byte, and a row that fills all 80 columns is ended
  // by its own newline, as a terminal holds the wrap until the next
  // character. A byte order mark at the start is skipped.
  bool utf8 = false;
};

enum class AnsiError {
  kNone,
  kCutOff,    // the input ends inside an escape sequence
  kHugeMove,  // a cursor move or position beyond kMaxMove
  kTooLong,   // more than kMaxInput bytes before the end
};

// No ANSI art moves the cursor further than this in one go.
constexpr long kMaxMove = 9999;
// ANSI art is small; more input than this before the end is not ANSI art.
constexpr std::size_t kMaxInput = std::size_t{16} << 20;

// What a conversion gives: the image and what was noticed on the way.
struct Conversion {
  Image image;
  // The first error, and the byte offset in the input where it was found.
  AnsiError error = AnsiError::kNone;
  std::size_t error_offset = 0;
  // Whether any cell got bit 7 of its attribute set.
  bool used_bit7 = false;
  // With utf8: how many characters had no code page 437 glyph or were not
  // valid UTF-8; each was drawn as '?'.
  std::size_t unmapped = 0;
  // How many rows past row 25 got text that the image cannot keep (up to
  // the lowest one written).
  long dropped_rows = 0;
  // Line ends that came right after a full 80-column row: column 80 has
  // already taken the cursor to the next row, so each one leaves a row of
  // the image empty. How many, and the first row so left.
  std::size_t empty_row_line_ends = 0;
  long first_empty_row = 0;
};

class AnsiConverter {
 public:
  explicit AnsiConverter(AnsiOptions options = {});

  // Interprets the next bytes. Bytes after the end-of-file mark (26) or an
  // error are ignored.
  void Feed(std::string_view bytes);

  // True once the end-of-file mark has been seen or an error found: more
  // input would change nothing.
  bool done() const { return ended_ || result_.error != AnsiError::kNone; }

  // Ends the input. Returns the first error, if any.
  AnsiError Finish();
  // The image and what was noticed so far; all of it after Finish.
  const Conversion& result() const { return result_; }

 private:
  enum class State { kText, kEscape, kCsi };

  // A byte of text: with utf8, part of a UTF-8 character, which is taken
  // to its code page 437 byte; otherwise the byte itself.
  void DecodeText(std::uint8_t byte);
  // A code page 437 byte of text: the end-of-file mark, ESC, CR and LF act;
  // anything else is put on the canvas.
  void ControlOrPut(std::uint8_t byte);
  void Unmapped();
  void Put(std::uint8_t code);
  void Sequence(std::uint8_t final_byte);
  void Graphics();
  void Erase(long from_row, long from_column, long to_row, long to_column);
  // False, with kHugeMove recorded, for a move or position beyond kMaxMove.
  bool CheckMoveRange(long value);
  long Param(std::size_t index, long fallback) const;
  std::uint8_t Attribute() const;
  // Records the first error, found at byte `at` of the input; the rest of
  // the input is ignored.
  void RecordError(AnsiError error, std::size_t at);

  AnsiOptions options_;
  Conversion result_;
  State state_ = State::kText;
  bool ended_ = false;
  std::size_t offset_ = 0;
  std::size_t sequence_start_ = 0;

  // With utf8: the UTF-8 character being read.
  console::Utf8Decoder utf8_;

  // The cursor on an 80-column canvas that grows downwards; rows past 25
  // are not kept.
  long row_ = 1;
  long column_ = 1;
  long saved_row_ = 1;
  long saved_column_ = 1;
  // With utf8: column 80 has been written and the cursor waits there; the
  // next character starts the next row, a newline or a move does not.
  bool wrap_pending_ = false;
  // The row that writing column 80 has just moved the cursor to, until
  // anything else is written (0: none).
  long wrapped_to_row_ = 0;

  // Graphic rendition: ANSI colour numbers 0-7, plus 8 when SGR 90-97 or
  // 100-107 asked for the bright one.
  int foreground_ = 7;
  int background_ = 0;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;

  // The sequence being read.
  static constexpr std::size_t kMaxParams = 16;
  static constexpr long kParamCap = 1000000;
  std::array<long, kMaxParams> params_{};
  std::array<bool, kMaxParams> given_{};
  std::size_t param_count_ = 0;
  bool private_ = false;       // a parameter byte < = > ? was seen
  bool intermediate_ = false;  // a byte 32-47 was seen
};

// Converts a whole input held in memory (for small inputs and tests).
Conversion ConvertAnsi(std::string_view input, AnsiOptions options = {});

// A short description of an error, for messages.
const char* ErrorText(AnsiError error);

}  // namespace pix
