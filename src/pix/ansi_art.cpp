#include "pix/ansi_art.h"

#include <algorithm>

#include "console/colours.h"
#include "console/cp437.h"

namespace pix {

namespace {

constexpr long kRows = console::Screen::kRows;
constexpr long kColumns = console::Screen::kColumns;
// The canvas grows downwards without limit in principle; the cursor row
// stops counting here.
constexpr long kRowCap = 1000000000;

constexpr std::uint8_t kEndOfFile = 26;
constexpr std::uint8_t kEscape = 27;

}  // namespace

Image BlankImage() {
  Image image{};
  for (std::size_t i = 0; i < image.size(); i += 2) {
    image[i] = ' ';
    image[i + 1] = 0x07;
  }
  return image;
}

Sauce ParseSauce(std::string_view last_128, std::string_view comment_head) {
  Sauce sauce;
  if (last_128.size() != kSauceBytes || last_128.substr(0, 7) != "SAUCE00") return sauce;
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(last_128[at]); };
  sauce.present = true;
  const int data_type = byte(94);
  sauce.data_type = static_cast<std::uint8_t>(data_type);
  sauce.file_type = byte(95);
  // Flags mean "iCE colours" for character art and binary text.
  sauce.ice_colours = (data_type == kSauceCharacter || data_type == kSauceBinaryText) && (byte(105) & 1) != 0;
  sauce.width = static_cast<std::uint16_t>(byte(96) | (byte(97) << 8));
  sauce.record_bytes = kSauceBytes;
  const std::size_t comments = byte(104);
  if (comments > 0 && comment_head == "COMNT") {
    sauce.record_bytes += 5 + comments * kCommentLineBytes;
  }
  return sauce;
}

AnsiConverter::AnsiConverter(AnsiOptions options) : options_(options) { result_.image = BlankImage(); }

void AnsiConverter::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (done()) return;
    if (offset_ >= kMaxInput) {
      RecordError(AnsiError::kTooLong, offset_);
      return;
    }
    const auto byte = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::kText: DecodeText(byte); break;
      case State::kEscape:
        if (byte == kEndOfFile) {
          RecordError(AnsiError::kCutOff, sequence_start_);
        } else if (byte == '[') {
          state_ = State::kCsi;
          params_.fill(0);
          given_.fill(false);
          param_count_ = 0;
          private_ = false;
          intermediate_ = false;
        } else {
          state_ = State::kText;  // a two-byte sequence, skipped
        }
        break;
      case State::kCsi:
        if (byte >= '0' && byte <= '9') {
          if (param_count_ == 0) param_count_ = 1;
          const std::size_t i = param_count_ - 1;
          if (i < kMaxParams) {
            params_[i] = std::min(params_[i] * 10 + (byte - '0'), kParamCap);
            given_[i] = true;
          }
        } else if (byte == ';') {
          if (param_count_ == 0) param_count_ = 1;
          if (param_count_ <= kMaxParams) ++param_count_;
        } else if (byte >= 0x3A && byte <= 0x3F) {
          private_ = true;  // ':' or < = > ?: not a sequence of DOS ANSI
        } else if (byte >= 0x20 && byte <= 0x2F) {
          intermediate_ = true;
        } else if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kText;
          if (!private_ && !intermediate_) Sequence(byte);
        } else if (byte == kEndOfFile) {
          RecordError(AnsiError::kCutOff, sequence_start_);
        } else {
          // Not part of any sequence: the sequence is dropped and the byte
          // taken as text.
          state_ = State::kText;
          DecodeText(byte);
        }
        break;
    }
    ++offset_;
  }
}

AnsiError AnsiConverter::Finish() {
  if (!done() && state_ != State::kText) RecordError(AnsiError::kCutOff, sequence_start_);
  if (!done() && utf8_.held() > 0) {
    utf8_.Reset();
    Unmapped();  // the input ends inside a character
  }
  return result_.error;
}

void AnsiConverter::DecodeText(std::uint8_t byte) {
  if (!options_.utf8 || (byte < 0x80 && utf8_.held() == 0)) {
    ControlOrPut(byte);
    return;
  }
  const console::Utf8Step step = utf8_.Feed(byte);
  switch (step.kind) {
    case console::Utf8Step::Kind::kNeedMore: break;
    case console::Utf8Step::Kind::kDone:
      // A byte order mark that starts the text marks it as UTF-8 and is no
      // character of the art.
      if (step.character == 0xFEFF && offset_ + 1 == step.length) break;
      if (const int code = console::ByteOfGlyph(step.character); code >= 0) {
        Put(static_cast<std::uint8_t>(code));
      } else {
        Unmapped();
      }
      break;
    case console::Utf8Step::Kind::kInvalid:
      // One bad character; a byte that broke a character off is read afresh.
      Unmapped();
      if (step.again) DecodeText(byte);
      break;
  }
}

void AnsiConverter::Unmapped() {
  ++result_.unmapped;
  Put('?');
}

void AnsiConverter::RecordError(AnsiError error, std::size_t at) {
  result_.error = error;
  result_.error_offset = at;
}

void AnsiConverter::ControlOrPut(std::uint8_t byte) {
  switch (byte) {
    case kEndOfFile: ended_ = true; break;
    case kEscape:
      state_ = State::kEscape;
      sequence_start_ = offset_;
      break;
    case '\r':
      column_ = 1;
      wrap_pending_ = false;
      break;
    case '\n':
      if (wrapped_to_row_ == row_ && column_ == 1 && row_ <= kRows) {
        if (result_.empty_row_line_ends++ == 0) result_.first_empty_row = row_;
      }
      wrapped_to_row_ = 0;
      row_ = std::min(row_ + 1, kRowCap);
      column_ = 1;
      wrap_pending_ = false;
      break;
    default: Put(byte); break;
  }
}

void AnsiConverter::Put(std::uint8_t code) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 1;
    row_ = std::min(row_ + 1, kRowCap);
  }
  wrapped_to_row_ = 0;
  if (row_ <= kRows) {
    const std::uint8_t attribute = Attribute();
    console::SetCell(result_.image, static_cast<int>(row_), static_cast<int>(column_), code, attribute);
    if (attribute & 0x80) result_.used_bit7 = true;
  } else {
    result_.dropped_rows = std::max(result_.dropped_rows, row_ - kRows);
  }
  // As on the DOS screen, writing column 80 puts the cursor on the next row
  // at once; a terminal keeps it on column 80 until the next character.
  if (options_.utf8 && column_ == kColumns) {
    wrap_pending_ = true;
  } else if (++column_ > kColumns) {
    column_ = 1;
    row_ = std::min(row_ + 1, kRowCap);
    wrapped_to_row_ = row_;
  }
}

long AnsiConverter::Param(std::size_t index, long fallback) const {
  if (index < param_count_ && index < kMaxParams && given_[index]) return params_[index];
  return fallback;
}

bool AnsiConverter::CheckMoveRange(long value) {
  if (value <= kMaxMove) return true;
  RecordError(AnsiError::kHugeMove, sequence_start_);
  return false;
}

void AnsiConverter::Sequence(std::uint8_t final_byte) {
  // Anything but a colour change ends a held wrap, as in a terminal.
  if (final_byte != 'm') wrap_pending_ = false;
  long n = 0;
  switch (final_byte) {
    case 'A':  // cursor up
      n = Param(0, 1);
      if (!CheckMoveRange(n)) return;
      row_ = std::max(1L, row_ - std::max(n, 1L));
      break;
    case 'B':  // cursor down; the canvas grows
      n = Param(0, 1);
      if (!CheckMoveRange(n)) return;
      row_ = std::min(row_ + std::max(n, 1L), kRowCap);
      break;
    case 'C':  // cursor forward
      n = Param(0, 1);
      if (!CheckMoveRange(n)) return;
      column_ = std::min(column_ + std::max(n, 1L), kColumns);
      break;
    case 'D':  // cursor back
      n = Param(0, 1);
      if (!CheckMoveRange(n)) return;
      column_ = std::max(1L, column_ - std::max(n, 1L));
      break;
    case 'H':  // cursor position
    case 'f': {
      const long row = Param(0, 1);
      const long column = Param(1, 1);
      if (!CheckMoveRange(row) || !CheckMoveRange(column)) return;
      row_ = std::max(row, 1L);
      column_ = std::clamp(column, 1L, kColumns);
      break;
    }
    case 'G':  // cursor to column
      n = Param(0, 1);
      if (!CheckMoveRange(n)) return;
      column_ = std::clamp(n, 1L, kColumns);
      break;
    case 's':
      saved_row_ = row_;
      saved_column_ = column_;
      break;
    case 'u':
      row_ = saved_row_;
      column_ = saved_column_;
      break;
    case 'J':  // erase in display
      switch (Param(0, 0)) {
        case 0: Erase(row_, column_, kRows, kColumns); break;
        case 1: Erase(1, 1, row_, column_); break;
        case 2:
          Erase(1, 1, kRows, kColumns);
          row_ = 1;  // DOS homes the cursor
          column_ = 1;
          break;
        default: break;
      }
      break;
    case 'K':  // erase in line
      switch (Param(0, 0)) {
        case 0: Erase(row_, column_, row_, kColumns); break;
        case 1: Erase(row_, 1, row_, column_); break;
        case 2: Erase(row_, 1, row_, kColumns); break;
        default: break;
      }
      break;
    case 'm': Graphics(); break;
    default: break;  // not known: skipped whole
  }
}

void AnsiConverter::Erase(long from_row, long from_column, long to_row, long to_column) {
  const std::uint8_t attribute = Attribute();
  for (long r = std::max(from_row, 1L); r <= std::min(to_row, kRows); ++r) {
    const long first = r == from_row ? from_column : 1;
    const long last = r == to_row ? to_column : kColumns;
    for (long c = first; c <= last; ++c) {
      console::SetCell(result_.image, static_cast<int>(r), static_cast<int>(c), ' ', attribute);
      if (attribute & 0x80) result_.used_bit7 = true;
    }
  }
}

void AnsiConverter::Graphics() {
  const std::size_t count = std::max<std::size_t>(std::min(param_count_, kMaxParams), 1);
  for (std::size_t i = 0; i < count; ++i) {
    const long v = Param(i, 0);
    if (v == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 5 || v == 6) {
      blink_ = true;
    } else if (v == 7) {
      reverse_ = true;
    } else if (v == 22) {
      bold_ = false;
    } else if (v == 25) {
      blink_ = false;
    } else if (v == 27) {
      reverse_ = false;
    } else if (v >= 30 && v <= 37) {
      foreground_ = static_cast<int>(v - 30);
    } else if (v == 39) {
      foreground_ = 7;
    } else if (v >= 40 && v <= 47) {
      background_ = static_cast<int>(v - 40);
    } else if (v == 49) {
      background_ = 0;
    } else if (v >= 90 && v <= 97) {
      foreground_ = static_cast<int>(v - 90) + 8;
    } else if (v >= 100 && v <= 107) {
      background_ = static_cast<int>(v - 100) + 8;
    } else if (v == 38 || v == 48) {
      // 256 colours (5;n) or RGB (2;r;g;b): no PC attribute; skip them
      // whole so that their numbers are not taken as attributes.
      const long kind = Param(i + 1, 0);
      i += kind == 5 ? 2 : kind == 2 ? 4 : 1;
    }
    // Anything else (faint, underline, 256 colours...) has no place in a
    // PC attribute and is ignored.
  }
}

std::uint8_t AnsiConverter::Attribute() const {
  int fore = console::PcOfAnsi(foreground_);
  int back = console::PcOfAnsi(background_);
  const bool bright = bold_ || (foreground_ & 8) != 0;
  if (reverse_) std::swap(fore, back);
  // Bit 7 is blink, or with iCE colours a bright background; either way the
  // menu shows it as blink.
  const bool bit7 = blink_ || (options_.ice_colours && (background_ & 8) != 0);
  return static_cast<std::uint8_t>(fore | (bright ? 8 : 0) | (back << 4) | (bit7 ? 0x80 : 0));
}

Conversion ConvertAnsi(std::string_view input, AnsiOptions options) {
  AnsiConverter converter(options);
  converter.Feed(input);
  converter.Finish();
  return converter.result();
}

const char* ErrorText(AnsiError error) {
  switch (error) {
    case AnsiError::kNone: return "no error";
    case AnsiError::kCutOff: return "escape sequence cut off by the end of the file";
    case AnsiError::kHugeMove: return "cursor move or position out of range (more than 9999)";
    case AnsiError::kTooLong: return "more than 16 MiB before the end-of-file mark: not ANSI art";
  }
  return "error";
}

}  // namespace pix
