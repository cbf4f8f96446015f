/*
 * Interprets a byte stream as a terminal would and keeps the resulting screen in cells, so that a
 * test can ask what is shown. Feed cuts the stream into control bytes, glyphs and sequences, and
 * passes them on to LineFeed, Put, Escape and Sequence. These share the cursor, counted from 1,
 * the current colours and a pending wrap. Report tells the callback about input outside the
 * expected set, and much of that input still takes effect. State carries over from one Feed to the
 * next, including an unfinished sequence in pending_.
 */
#include "vt.h"

#include <algorithm>
#include <vector>

namespace testkit {

namespace {

// The PC colour of each ANSI colour number, and the 16 PC colours as the
// VGA palette shows them: copies of the program's, on purpose (see vt.h).
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kPalette[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

int PcOfRgb(int r, int g, int b) {
  for (int i = 0; i < 16; ++i) {
    if (kPalette[i][0] == r && kPalette[i][1] == g && kPalette[i][2] == b) return i;
  }
  // Not -1, which stands for the default colour after a reset: an unknown colour must not pass for
  // it.
  return -2;
}

std::vector<int> Numbers(std::string_view parameters) {
  // -1 marks a parameter left out: "5;;31" gives 5, -1, 31. An empty text gives a single -1, so
  // callers can read the first number without a test.
  std::vector<int> numbers{-1};
  for (const char c : parameters) {
    if (c == ';' || c == ':') {
      numbers.push_back(-1);
    } else if (c >= '0' && c <= '9') {
      // The first digit replaces the -1 and later ones shift: "25" goes from -1 to 2 to 25.
      numbers.back() = (numbers.back() < 0 ? 0 : numbers.back() * 10) + (c - '0');
    }
  }
  return numbers;
}

// Judges by the first byte alone. A stray continuation byte such as 0x80 counts as the start of
// two bytes, which WellFormedGlyph then rejects.
std::size_t Utf8Length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

bool WellFormedGlyph(std::string_view glyph) {
  const auto lead = static_cast<unsigned char>(glyph[0]);
  // 0xC0 and 0xC1 could begin only overlong forms, and bytes above 0xF4 would pass the end of
  // Unicode.
  if (glyph.size() > 1 && (lead < 0xC2 || lead > 0xF4)) return false;
  return std::all_of(glyph.begin() + 1, glyph.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b) {
      out += "ESC";
    } else if (b < 0x20 || b >= 0x7f) {
      out += "\\x" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void Vt::Report(const std::string& what) const {
  if (unexpected_) unexpected_(what);
}

void Vt::Listed(bool listed, const std::string& sequence) const {
  if (!listed) Report("sequence the description does not list: " + sequence);
}

bool Vt::Shows(int row, int column, const std::string& glyph, int fg, int bg, bool blink) const {
  const Cell& cell = At(row, column);
  if (cell.glyph != glyph) return false;
  const bool under_cursor = cursor_shown_ && row == row_ && column == column_;
  // A space has no ink, so its foreground is not compared unless the visible cursor stands on it.
  // Its blink counts only where blink_on_blanks says so.
  if (glyph == " " && !under_cursor) {
    return cell.bg == bg && (!abilities_.blink_on_blanks || cell.blink == blink);
  }
  return cell.fg == fg && cell.bg == bg && cell.blink == blink;
}

void Vt::Feed(std::string_view input) {
  // Declared outside the block because input becomes a view of it and is used to the end of the
  // function.
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_;
    joined.append(input);
    pending_.clear();
    input = joined;
  }
  std::size_t i = 0;
  const auto cut = [&] {
    // Keeps everything from the start of the unfinished piece, then ends the loop. The next Feed
    // puts these bytes in front of its own and parses the piece again from its first byte.
    pending_.assign(input.substr(i));
    i = input.size();
  };
  while (i < input.size()) {
    const auto b = static_cast<unsigned char>(input[i]);
    if (b == 0x1b) {
      if (i + 1 >= input.size()) {
        cut();
        continue;
      }
      if (input[i + 1] != '[') {
        // ESC, its intermediate bytes (as in charset designations and
        // ESC SP F) and its final byte.
        std::size_t length = 1;
        while (i + length < input.size() && static_cast<unsigned char>(input[i + length]) >= 0x20 &&
               static_cast<unsigned char>(input[i + length]) < 0x30) {
          ++length;
        }
        // Counts the final byte. For ESC ( B the loop passes the "(" and stops at 2, and this
        // makes 3.
        ++length;
        if (i + length > input.size()) {
          cut();
          continue;
        }
        Escape(input.substr(i, length));
        i += length;
        continue;
      }
      std::size_t j = i + 2;
      char prefix = 0;
      if (j < input.size() && (input[j] == '?' || input[j] == '>' || input[j] == '=')) prefix = input[j++];
      const std::size_t start = j;
      // Bytes from 0x20 to 0x3F belong to the sequence and the first one outside that range ends
      // it: ESC [ ?25h splits into the prefix "?", the parameters "25" and the final "h".
      while (j < input.size() && static_cast<unsigned char>(input[j]) >= 0x20 &&
             static_cast<unsigned char>(input[j]) < 0x40) {
        ++j;
      }
      if (j >= input.size()) {
        cut();
        continue;
      }
      Sequence(input.substr(start, j - start), input[j], prefix);
      i = j + 1;
    } else if (b == '\r') {
      column_ = 1;
      wrap_pending_ = false;
      ++i;
    } else if (b == '\n') {
      LineFeed();
      ++i;
    } else if (b == '\b') {
      if (column_ > 1) --column_;
      wrap_pending_ = false;
      ++i;
    } else if (b < 0x20 || b == 0x7f) {
      Report("control byte " + Printable(input.substr(i, 1)));
      ++i;  // other controls do nothing here
    } else {
      const std::size_t length = Utf8Length(b);
      if (i + length > input.size()) {
        cut();
        continue;
      }
      if (strict() && !WellFormedGlyph(input.substr(i, length))) {
        // Reported but still put on the screen, so the cursor moves on as for any glyph.
        Report("not UTF-8: " + Printable(input.substr(i, length)));
      }
      Put(input.substr(i, length));
      i += length;
    }
  }
  // The bytes are kept for the next call, yet a write is expected to end between sequences.
  if (!pending_.empty()) Report("a write ends inside " + Printable(pending_));
}

void Vt::LineFeed() {
  wrap_pending_ = false;
  // At the bottom margin the region scrolls instead of the cursor moving. Rows are copied from the
  // top down, so each is read before it is overwritten. Below the region the cursor stops at the
  // last row and nothing scrolls.
  if (row_ == bottom_) {
    for (int r = top_; r < bottom_; ++r) {
      for (int c = 1; c <= kColumns; ++c) Mutable(r, c) = At(r + 1, c);
    }
    for (int c = 1; c <= kColumns; ++c) Mutable(bottom_, c) = Blank();
  } else if (row_ < kRows) {
    ++row_;
  }
}

void Vt::Put(std::string_view glyph) {
  // The wrap put off by a glyph in the last column happens now, ahead of the next glyph. Filling
  // the bottom right cell therefore does not scroll the screen by itself.
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 1;
    LineFeed();
  }
  Cell& cell = Mutable(row_, column_);
  cell.glyph.assign(glyph);
  cell.fg = fg_;
  cell.bg = bg_;
  cell.blink = blink_;
  if (column_ < kColumns) {
    ++column_;
  } else if (wrap_) {
    wrap_pending_ = true;
  }
}

void Vt::Escape(std::string_view sequence) {
  Report("escape sequence " + Printable(sequence));
  if (sequence[1] == 'M') {  // reverse index
    if (row_ > 1) --row_;
  }
}

void Vt::Sequence(std::string_view parameters, char final, char prefix) {
  // The sequence as the reports name it.
  const std::string sequence =
      strict() ? Printable("\x1b[" + (prefix ? std::string(1, prefix) : "") + std::string(parameters) + final)
               : "";
  if (!std::all_of(parameters.begin(), parameters.end(),
                   [](char c) { return (c >= '0' && c <= '9') || c == ';'; })) {
    Report("parameters in " + sequence);
  }
  // Colour changes keep the pending wrap, so a glyph after one still starts the next row.
  if (final != 'm') wrap_pending_ = false;
  if (prefix) {
    if (prefix != '?' || (final != 'h' && final != 'l')) Report("sequence " + sequence);
    if (final == 'h' || final == 'l') Modes(parameters, final);
    return;
  }
  const std::vector<int> p = Numbers(parameters);
  // Zero and a missing number both mean the default: ESC [ H goes to row 1, column 1, and ESC [
  // 0;5H to row 1, column 5.
  const auto arg = [&](std::size_t k, int otherwise) { return k < p.size() && p[k] > 0 ? p[k] : otherwise; };
  switch (final) {
    case 'H':
    case 'f':
      if (final == 'f') Report("sequence " + sequence);
      if (arg(0, 1) > kRows || arg(1, 1) > kColumns) Report("cursor placed off the screen: " + sequence);
      row_ = std::clamp(arg(0, 1), 1, kRows);
      column_ = std::clamp(arg(1, 1), 1, kColumns);
      break;
    case 'A': row_ = std::max(1, row_ - arg(0, 1)); break;
    case 'B': row_ = std::min(kRows, row_ + arg(0, 1)); break;
    case 'C': column_ = std::min(kColumns, column_ + arg(0, 1)); break;
    case 'D': column_ = std::max(1, column_ - arg(0, 1)); break;
    case 'J':
      if (p[0] == 2 || p[0] == 3) {
        for (Cell& c : cells_) c = Blank();
      } else if (p[0] <= 0) {
        // Without a number, or with 0, clears from the cursor to the end of the screen, not just
        // of the row.
        for (std::size_t k = Index(row_, column_); k < cells_.size(); ++k) cells_[k] = Blank();
      }
      if (p[0] != 2) Report("sequence " + sequence);  // only the whole screen is cleared
      break;
    case 'r':
      top_ = arg(0, 1);
      bottom_ = arg(1, kRows);
      // Setting the scroll region also sends the cursor home, so a position set before it is lost.
      row_ = 1;
      column_ = 1;
      break;
    case 'm': Sgr(parameters); break;
    case 'K': {
      Listed(abilities_.erase, sequence);
      // 1 erases from the row's start up to and including the cursor, 2 the whole row, and no
      // number or 0 from the cursor to the row's end.
      const int from = p[0] == 1 || p[0] == 2 ? 1 : column_;
      const int to = p[0] == 1 ? column_ : kColumns;
      for (int c = from; c <= to; ++c) Mutable(row_, c) = Blank();
      if (p[0] > 0) Report("sequence " + sequence);  // only the rest of the row is erased
      break;
    }
    case 'X':
      Listed(abilities_.erase, sequence);
      for (int c = column_; c < column_ + arg(0, 1) && c <= kColumns; ++c) Mutable(row_, c) = Blank();
      break;
    case '@': {
      Listed(abilities_.insert_delete, sequence);
      // No more cells than remain from the cursor to the row's end: two columns before the last,
      // at most 3.
      const int n = std::min(arg(0, 1), kColumns - column_ + 1);
      // Copied from the right, so each cell is read before it is overwritten; deletion below runs
      // from the left for the same reason.
      for (int c = kColumns; c >= column_ + n; --c) Mutable(row_, c) = At(row_, c - n);
      for (int c = column_; c < column_ + n; ++c) Mutable(row_, c) = Blank();
      break;
    }
    case 'P': {
      Listed(abilities_.insert_delete, sequence);
      const int n = std::min(arg(0, 1), kColumns - column_ + 1);
      for (int c = column_; c <= kColumns - n; ++c) Mutable(row_, c) = At(row_, c + n);
      for (int c = kColumns - n + 1; c <= kColumns; ++c) Mutable(row_, c) = Blank();
      break;
    }
    // What a terminal takes that the renderer never sends.
    case 'G':
      Report("sequence " + sequence);
      column_ = std::clamp(arg(0, 1), 1, kColumns);
      break;
    case 'd':
      Report("sequence " + sequence);
      row_ = std::clamp(arg(0, 1), 1, kRows);
      break;
    case 'l':
    case 'h':
    case 'c':
    case 't':
    // Reported without any effect on the screen, and not counted in unknown_ as the default case
    // is.
    case 'n': Report("sequence " + sequence); break;
    default:
      ++unknown_;
      Report("sequence " + sequence);
      break;
  }
}

void Vt::Modes(std::string_view parameters, char final) {
  for (const int mode : Numbers(parameters)) {
    if (mode == 25) {
      cursor_shown_ = final == 'h';
    } else if (mode == 7) {
      wrap_ = final == 'h';
    } else if (mode == 2026) {
      // Each "h" adds one and each "l" takes one away, so balanced pairs bring the depth back to
      // where it was.
      sync_depth_ += final == 'h' ? 1 : -1;
    } else {
      Report("mode " + std::to_string(mode));
    }
  }
}

void Vt::Sgr(std::string_view parameters) {
  std::vector<int> p = Numbers(parameters);
  // As the terminals that read fewest parameters do, those after the tenth
  // are ignored.
  if (p.size() > kMaxSgrParameters) {
    Report("SGR of " + std::to_string(p.size()) + " parameters: " + std::string(parameters));
    p.resize(kMaxSgrParameters);
  }
  for (std::size_t k = 0; k < p.size(); ++k) {
    // A missing number counts as 0, so ESC [ m resets colours and blink.
    const int v = p[k] < 0 ? 0 : p[k];
    if (v == 0) {
      fg_ = bg_ = -1;
      blink_ = false;
    } else if (v >= 30 && v <= 37) {
      // ANSI and PC number colours differently: SGR 31 looks up entry 1 and gives 4, the PC's red.
      fg_ = kPcOfAnsi[v - 30];
    } else if (v >= 90 && v <= 97) {
      // The bright half of the palette starts at 8, so SGR 91 gives 8 + 4 = 12.
      fg_ = 8 + kPcOfAnsi[v - 90];
    } else if (v >= 40 && v <= 47) {
      bg_ = kPcOfAnsi[v - 40];
    } else if (v == 39) {
      Report("SGR 39");
      fg_ = -1;
    } else if (v == 49) {
      Report("SGR 49");
      bg_ = -1;
    } else if (v == 5) {
      blink_ = true;
    } else if (v == 25) {
      blink_ = false;
    } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
      // 48;2;170;85;0 matches palette entry 6 and sets the background to it. A sequence cut short
      // before its third colour value does not get here and is reported number by number.
      const int colour = PcOfRgb(p[k + 2], p[k + 3], p[k + 4]);
      if (colour < 0) Report("not a VGA colour: SGR " + std::string(parameters));
      (v == 38 ? fg_ : bg_) = colour;
      // Passes the 2 and the three colour values, which would otherwise be read as codes of their
      // own; the loop's own step passes the 38 or 48.
      k += 4;
    } else {
      Report("SGR " + std::to_string(v));
    }
  }
}

}  // namespace testkit
