/*
 * Feed cuts the byte stream into controls, escape sequences and glyphs and hands them to LineFeed,
 * Sequence and Put, which move the cursor and rewrite cells. Colours set through Sgr stay in
 * force: Put stamps them on later glyphs, and erasing or scrolling fills cells with the current
 * background. Cursor, colours, margins and any cut-off sequence carry over between calls, so the
 * output must be fed in the order it was written. SgrBytes stands apart and compares two cells
 * without a terminal.
 */
#include "vt.h"

#include <algorithm>
#include <vector>

namespace bench {

namespace {

// ANSI numbers have red as bit 0 and blue as bit 2, PC numbers the reverse, so the two bits swap:
// ANSI 1 (red) becomes 4.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kPalette[16][3] = {
    {0, 0, 0},    {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0}, {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// Only an exact match counts. -2 differs from the sixteen colours and from -1, the default.
int PcOfRgb(int r, int g, int b) {
  for (int i = 0; i < 16; ++i) {
    if (kPalette[i][0] == r && kPalette[i][1] == g && kPalette[i][2] == b) return i;
  }
  return -2;
}

// An omitted number is kept as -1, so "5;;12" gives 5, -1, 12. The list always has at least one
// entry, which lets callers read p[0] without checking the size.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers{-1};
  for (const char c : parameters) {
    if (c == ';' || c == ':') {
      numbers.push_back(-1);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = (numbers.back() < 0 ? 0 : numbers.back() * 10) + (c - '0');
    }
  }
  return numbers;
}

std::size_t Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

void Vt::Feed(std::string_view input) {
  // Declared out here because `input` may view it for the whole loop.
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_;
    joined.append(input);
    pending_.clear();
    input = joined;
  }
  std::size_t i = 0;
  while (i < input.size()) {
    const auto b = static_cast<unsigned char>(input[i]);
    if (b == 0x1b) {
      if (i + 1 >= input.size()) {
        // Kept from the ESC on, so the next call parses the sequence again from its start.
        pending_.assign(input.substr(i));
        return;
      }
      if (input[i + 1] != '[') {
        // ESC and one more byte (charset designations take two).
        std::size_t length = (input[i + 1] == '(' || input[i + 1] == ')') ? 3 : 2;
        if (i + length > input.size()) {
          pending_.assign(input.substr(i));
          return;
        }
        if (input[i + 1] == 'M') {  // reverse index
          if (row_ > 1) --row_;
        }
        i += length;
        continue;
      }
      std::size_t j = i + 2;
      bool private_mode = false;
      if (j < input.size() && (input[j] == '?' || input[j] == '>' || input[j] == '=')) {
        private_mode = true;
        ++j;
      }
      const std::size_t start = j;
      // Bytes 0x20 to 0x3F belong to the parameters and the first one outside ends the sequence:
      // "ESC [ 12;5H" passes on "12;5" and 'H'.
      while (j < input.size() && static_cast<unsigned char>(input[j]) >= 0x20 &&
             static_cast<unsigned char>(input[j]) < 0x40) {
        ++j;
      }
      if (j >= input.size()) {
        pending_.assign(input.substr(i));
        return;
      }
      Sequence(input.substr(start, j - start), input[j], private_mode);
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
      ++i;  // other controls do nothing here
    } else {
      const std::size_t length = Utf8Length(b);
      if (i + length > input.size()) {
        pending_.assign(input.substr(i));
        return;
      }
      Put(input.substr(i, length));
      i += length;
    }
  }
}

void Vt::LineFeed() {
  wrap_pending_ = false;
  // Only a line feed on the bottom margin scrolls. Rows are copied from the top down, so each is
  // read before it is overwritten.
  if (row_ == bottom_) {
    for (int r = top_; r < bottom_; ++r) {
      for (int c = 1; c <= kColumns; ++c) Mutable(r, c) = At(r + 1, c);
    }
    for (int c = 1; c <= kColumns; ++c) Mutable(bottom_, c) = Cell{" ", -1, bg_, false};
  } else if (row_ < kRows) {
    ++row_;
  }
}

// A glyph in column 80 leaves the cursor there and only notes the wrap; the next glyph carries it
// out. The last cell of row 25 can thus be painted without scrolling the screen.
void Vt::Put(std::string_view glyph) {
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

void Vt::Sequence(std::string_view parameters, char final, bool private_mode) {
  const std::vector<int> p = Numbers(parameters);
  // Zero and omitted both take the default, so "ESC [ 0C" still moves one column. J and K read
  // p[0] themselves.
  const auto arg = [&](std::size_t k, int otherwise) {
    return k < p.size() && p[k] > 0 ? p[k] : otherwise;
  };
  // A colour change between column 80 and the next glyph must not cancel the wrap.
  if (final != 'm') wrap_pending_ = false;
  if (private_mode) {
    if (final != 'h' && final != 'l') return;
    for (const int mode : p) {
      if (mode == 25) cursor_shown_ = final == 'h';
      if (mode == 7) wrap_ = final == 'h';
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(arg(0, 1), 1, kRows);
      column_ = std::clamp(arg(1, 1), 1, kColumns);
      break;
    case 'A': row_ = std::max(1, row_ - arg(0, 1)); break;
    case 'B': row_ = std::min(kRows, row_ + arg(0, 1)); break;
    case 'C': column_ = std::min(kColumns, column_ + arg(0, 1)); break;
    case 'D': column_ = std::max(1, column_ - arg(0, 1)); break;
    case 'G': column_ = std::clamp(arg(0, 1), 1, kColumns); break;
    case 'd': row_ = std::clamp(arg(0, 1), 1, kRows); break;
    case 'J':
      if (p[0] == 2 || p[0] == 3) {
        for (Cell& c : cells_) c = Cell{" ", -1, bg_, false};
      } else if (p[0] <= 0) {
        for (std::size_t k = Index(row_, column_); k < cells_.size(); ++k) cells_[k] = Cell{" ", -1, bg_, false};
      }
      break;
    case 'K': {
      // With the cursor in column 10, K clears 10 to 80, 1K clears 1 to 10 and 2K the whole row.
      const int from = p[0] == 1 || p[0] == 2 ? 1 : column_;
      const int to = p[0] == 1 ? column_ : kColumns;
      for (int c = from; c <= to; ++c) Mutable(row_, c) = Cell{" ", -1, bg_, false};
      break;
    }
    case 'X':
      // Stops at the row's end: from column 78, a count of 5 clears 78 to 80.
      for (int c = column_; c < column_ + arg(0, 1) && c <= kColumns; ++c) Mutable(row_, c) = Cell{" ", -1, bg_, false};
      break;
    case 'r':
      top_ = arg(0, 1);
      bottom_ = arg(1, kRows);
      row_ = 1;
      column_ = 1;
      break;
    case 'm': Sgr(parameters); break;
    // Accepted without effect, so that they do not count as unknown.
    case 'l':
    case 'h':
    case 'c':
    case 't':
    case 'n':
      break;
    default: ++unknown_; break;
  }
}

void Vt::Sgr(std::string_view parameters) {
  const std::vector<int> p = Numbers(parameters);
  for (std::size_t k = 0; k < p.size(); ++k) {
    // An omitted parameter means 0, so a bare "ESC [ m" resets colours and blink.
    const int v = p[k] < 0 ? 0 : p[k];
    if (v == 0) {
      fg_ = bg_ = -1;
      blink_ = false;
    } else if (v >= 30 && v <= 37) {
      fg_ = kPcOfAnsi[v - 30];
    } else if (v >= 90 && v <= 97) {
      fg_ = 8 + kPcOfAnsi[v - 90];
    } else if (v >= 40 && v <= 47) {
      bg_ = kPcOfAnsi[v - 40];
    } else if (v == 39) {
      fg_ = -1;
    } else if (v == 49) {
      bg_ = -1;
    } else if (v == 5) {
      blink_ = true;
    } else if (v == 25) {
      blink_ = false;
    } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
      (v == 38 ? fg_ : bg_) = PcOfRgb(p[k + 2], p[k + 3], p[k + 4]);
      // Skips the 2 and the three components; otherwise the last number of "38;2;0;0;5" would be
      // taken as blink.
      k += 4;
    }
  }
}

std::size_t SgrBytes(const Cell& from, const Cell& to) {
  // Also keeps `parameters - 1` below from wrapping round at zero.
  if (from.SameColours(to)) return 0;
  std::size_t parameters = 0, bytes = 0;
  const auto add = [&](std::size_t length) {
    bytes += length;
    ++parameters;
  };
  if (from.fg != to.fg) add(2);                            // 3x, 9x or 39
  if (from.bg != to.bg) add(2);                            // 4x or 49
  if (from.blink != to.blink) add(to.blink ? 1 : 2);       // 5 or 25
  // A new foreground with blink switched on, as in "ESC [ 34;5m", is 3 + (2 + 1) + 1 = 7 bytes.
  return 3 + bytes + (parameters - 1);                     // ESC [ ... m and the separators
}

}  // namespace bench
