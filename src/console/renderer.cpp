#include "console/renderer.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "console/colours.h"
#include "console/control_sequences.h"
#include "console/cp437.h"

namespace console {

namespace {

// "ESC [ n X", with n left out when it is 1.
std::string Csi(int n, char final) {
  std::string s = ansi::kCsi;
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

std::string CursorPosition(int row, int column) {
  std::string s = ansi::kCsi;
  if (row != 1 || column != 1) AppendNumber(s, row);
  if (column != 1) {
    s += ';';
    AppendNumber(s, column);
  }
  s += 'H';
  return s;
}

// Cell `index` as its character | attribute << 8.
std::uint32_t CellAt(const Screen::Memory& memory, int index) {
  const std::size_t at = CellOffset(index);
  return memory[at] | (static_cast<std::uint32_t>(memory[at + 1]) << 8);
}

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

void AppendNumber(std::string& out, int n) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, result.ptr);
}

struct Renderer::Candidates {
  Painted plain;
  std::optional<Painted> scrolled;
  bool must_scroll = false;
};

Renderer::Renderer(bool truecolor) : truecolor_(truecolor) { Invalidate(); }

void Renderer::Invalidate() {
  shown_.cells.Forget();
  shown_.row = 0;
  shown_.column = 0;
  shown_.attribute = -1;
  shown_.cursor_shown = -1;
  shown_.clear_first = true;
  shown_.compare_all = true;
}

void Renderer::Cleared() {
  shown_.cells.Blanked();
  shown_.row = 1;
  shown_.column = 1;
  shown_.attribute = -1;
  shown_.cursor_shown = 0;
  shown_.clear_first = false;
  shown_.compare_all = true;
}

void Renderer::Reclaimed(const Screen& screen) {
  // What the program had written shows nowhere now; only what it writes
  // from here on is sent.
  shown_.cells.Reclaimed(screen);
  if (!shown_.clear_first) {
    shown_.compare_all = false;
    shown_.painted_at = screen.write_clock();
  }
  shown_.row = 0;
  shown_.column = 0;
  shown_.attribute = -1;
  shown_.cursor_shown = 0;
}

bool Renderer::Shows(const Screen& screen) const {
  if (shown_.clear_first || shown_.compare_all || screen.write_clock() != shown_.painted_at) return false;
  if (!screen.cursor_visible()) return shown_.cursor_shown == 0;
  return shown_.cursor_shown == 1 && shown_.row == screen.row() && shown_.column == screen.column();
}

std::string Renderer::Frame(const Screen& screen) {
  const std::uint64_t scrolled = shown_.cells.TakeScroll(screen);
  // The program flushes before every wait and every poll of the keyboard,
  // mostly with nothing new.
  if (scrolled == 0 && Shows(screen)) return {};

  // A small frame goes out as it is: one short write reaches the terminal
  // whole, so neither the synchronized update nor hiding the cursor while
  // drawing would show anything different, and they would cost more than
  // the change itself (the echo of a typed key is one glyph).
  const Candidates candidates = Changes(screen, scrolled);
  const Painted& bare = Cheapest(candidates, screen, false);
  if (bare.bytes.size() <= kSmallFrame) {
    shown_ = bare.shown;
    return bare.bytes;
  }
  // Drawn with the cursor hidden meanwhile, unless it is hidden already,
  // when that draws the same.
  if (shown_.cursor_shown == 0) {
    shown_ = bare.shown;
    return ansi::kBeginUpdate + bare.bytes + ansi::kEndUpdate;
  }
  const Painted& hidden = Cheapest(candidates, screen, true);
  std::string body = WithCursorHidden(hidden, screen);
  shown_ = hidden.shown;
  return ansi::kBeginUpdate + body + ansi::kEndUpdate;
}

Renderer::Candidates Renderer::Changes(const Screen& screen, std::uint64_t scrolled) const {
  Candidates candidates{Painted{{}, shown_}, std::nullopt};
  Painted& plain = candidates.plain;
  // Rows that have moved since they were painted: every cell is compared.
  plain.bytes = Paint(plain.shown, screen, scrolled != 0, plain.first_cell);
  if (scrolled == 0 || scrolled >= 24 || shown_.clear_first) return candidates;

  // Rows 1-24 have moved up: the terminal can scroll them too, when that
  // costs less than repainting them, and must when rows that stay on the
  // page hold a child's text, which only the terminal can move.
  // (Only a child's text that the program has not written over since.)
  const int lines = static_cast<int>(scrolled);
  bool foreign_kept = false;
  for (int i = CellIndex(1 + lines, 1); i < CellIndex(25, 1) && !foreign_kept; ++i) {
    foreign_kept = shown_.cells.ChildsTextAt(i, screen.WrittenAt(i - lines * Screen::kColumns));
  }
  if (plain.bytes.empty() && !foreign_kept) return candidates;
  Painted& moved = candidates.scrolled.emplace(Painted{{}, shown_});
  Shown& shown = moved.shown;
  shown.cells.ScrollUp(lines);
  // The new rows take whatever colours the terminal fills with, so they
  // count as unknown; the margins' reset puts the cursor at the top left.
  moved.bytes = std::string(ansi::kScrollRows1To24) + ansi::kRow24;
  moved.bytes.append(static_cast<std::size_t>(lines), '\n');
  moved.bytes += ansi::kWholeScrollRegion;
  shown.row = 1;
  shown.column = 1;
  std::size_t first_cell = std::string::npos;
  const std::string repaint = Paint(shown, screen, true, first_cell);
  if (first_cell != std::string::npos) moved.first_cell = moved.bytes.size() + first_cell;
  moved.bytes += repaint;
  candidates.must_scroll = foreign_kept;
  return candidates;
}

const Renderer::Painted& Renderer::Cheapest(const Candidates& candidates, const Screen& screen,
                                            bool hide_cursor) const {
  if (!candidates.scrolled) return candidates.plain;
  if (candidates.must_scroll) return *candidates.scrolled;
  const auto size = [&](const Painted& painted) {
    return hide_cursor ? WithCursorHidden(painted, screen).size() : painted.bytes.size();
  };
  return size(*candidates.scrolled) < size(candidates.plain) ? *candidates.scrolled : candidates.plain;
}

std::string Renderer::WithCursorHidden(const Painted& painted, const Screen& screen) const {
  // Every candidate starts from what the terminal shows now.
  const int cursor_shown = shown_.cursor_shown;
  if (painted.first_cell == std::string::npos || cursor_shown == 0) return painted.bytes;
  const std::string_view hide = ansi::kHideCursor;
  std::string out = painted.bytes;
  // Hidden before the first cell, it is not hidden again at the end; when
  // it is to show at the end, it is shown again even if it showed before.
  if (!screen.cursor_visible()) out.resize(out.size() - hide.size());
  out.insert(painted.first_cell, hide);
  if (screen.cursor_visible() && cursor_shown == 1) out += ansi::kShowCursor;
  return out;
}

std::string Renderer::Paint(Shown& shown, const Screen& screen, bool every_row,
                            std::size_t& first_cell) const {
  const Screen::Memory& memory = screen.memory();
  std::string out;
  first_cell = std::string::npos;
  if (shown.clear_first) {
    out += ansi::kPlainColours;
    out += ansi::kHome;
    out += ansi::kEraseScreen;
    shown.clear_first = false;
    shown.row = 1;
    shown.column = 1;
    shown.attribute = -1;
    every_row = true;
  }
  every_row = every_row || shown.compare_all;
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (!every_row && screen.RowWrittenAt(row) <= shown.painted_at) continue;
    for (int i = CellIndex(row, 1); i < CellIndex(row, 1) + Screen::kColumns; ++i) {
      // (A child's text is sent once the program has written the cell
      // since the terminal came back, whatever it holds.)
      if (!shown.cells.Differs(i, CellAt(memory, i), screen)) continue;
      if (first_cell == std::string::npos) first_cell = out.size();
      const std::uint32_t cell = CellAt(memory, i);
      const int column = i % Screen::kColumns + 1;
      out += Move(shown, row, column, memory);
      // A move that rewrites unchanged cells leaves the colours of those
      // cells, which are the ones in force.
      shown.row = row;
      shown.column = column;
      Colours(shown, static_cast<std::uint8_t>(cell >> 8), out);
      out += GlyphUtf8(static_cast<std::uint8_t>(cell & 0xFF));
      shown.cells.Set(i, cell);
      // Without auto-wrap the cursor stays on column 80; that place is not
      // relied on.
      shown.column = column < Screen::kColumns ? column + 1 : 0;
    }
  }
  shown.painted_at = screen.write_clock();
  shown.compare_all = false;
  if (screen.cursor_visible()) {
    if (shown.row != screen.row() || shown.column != screen.column()) {
      out += Move(shown, screen.row(), screen.column(), memory);
      shown.row = screen.row();
      shown.column = screen.column();
    }
    if (shown.cursor_shown != 1) {
      out += ansi::kShowCursor;
      shown.cursor_shown = 1;
    }
  } else if (shown.cursor_shown != 0) {
    out += ansi::kHideCursor;
    shown.cursor_shown = 0;
  }
  return out;
}

std::string Renderer::Move(const Shown& shown, int row, int column, const Screen::Memory& memory) const {
  if (shown.row == row && shown.column == column) return {};
  std::string best = CursorPosition(row, column);
  if (shown.row == 0) return best;

  // Relative: first down or up to the row (the column stays), then along it.
  std::string vertical;
  const int down = row - shown.row;
  if (down > 0) {
    vertical = Csi(down, 'B');
    KeepShorter(vertical, std::string(static_cast<std::size_t>(down), '\n'));
  } else if (down < 0) {
    vertical = Csi(-down, 'A');
  }

  std::string horizontal = "\r";
  if (column > 1) horizontal += Csi(column - 1, 'C');
  const int from = shown.column;
  if (from != 0) {
    if (column == from) {
      horizontal.clear();
    } else if (column > from) {
      KeepShorter(horizontal, Csi(column - from, 'C'));
      // Writing the unchanged cells again, when they are in the colours in
      // force, may be shorter still.
      std::string rewrite;
      bool usable = shown.attribute >= 0;
      for (int c = from; usable && c < column; ++c) {
        const int i = CellIndex(row, c);
        const std::uint32_t cell = shown.cells[i];
        usable = cell == CellAt(memory, i) && static_cast<int>(cell >> 8) == shown.attribute;
        if (usable) rewrite += GlyphUtf8(static_cast<std::uint8_t>(cell & 0xFF));
        if (rewrite.size() >= horizontal.size()) usable = false;  // no gain
      }
      if (usable) KeepShorter(horizontal, std::move(rewrite));
    } else {
      KeepShorter(horizontal, Csi(from - column, 'D'));
      if (from - column <= 3)
        KeepShorter(horizontal, std::string(static_cast<std::size_t>(from - column), '\b'));
    }
  }
  KeepShorter(best, vertical + horizontal);
  return best;
}

// Writes SGR sequences of settings, each a run of parameters that stays in
// one sequence (a 24-bit colour is five), in as few sequences as the limit
// of parameters allows: every sequence after the first costs two bytes
// more than a separator, and filling each in turn makes the fewest.
class Renderer::SgrWriter {
 public:
  explicit SgrWriter(std::string& out) : out_(out) {}
  ~SgrWriter() {
    if (in_sequence_ > 0) out_ += 'm';
  }
  SgrWriter(const SgrWriter&) = delete;
  SgrWriter& operator=(const SgrWriter&) = delete;

  // A setting of `count` parameters, about to be appended by the caller.
  std::string& Begin(int count) {
    if (in_sequence_ > 0 && in_sequence_ + count > ansi::kMaxSgrParameters) {
      out_ += 'm';
      in_sequence_ = 0;
    }
    out_ += in_sequence_ == 0 ? ansi::kCsi : ";";
    in_sequence_ += count;
    return out_;
  }

 private:
  std::string& out_;
  int in_sequence_ = 0;
};

void Renderer::AppendColour(SgrWriter& sgr, int colour, bool background) const {
  if (truecolor_) {
    std::string& out = sgr.Begin(5);
    out += background ? "48;2;" : "38;2;";
    const Rgb& rgb = kVgaPalette[static_cast<std::size_t>(colour)];
    AppendNumber(out, rgb.red);
    out += ';';
    AppendNumber(out, rgb.green);
    out += ';';
    AppendNumber(out, rgb.blue);
    return;
  }
  AppendNumber(sgr.Begin(1), background ? SgrBackground(colour) : SgrForeground(colour));
}

void Renderer::AppendColours(std::string& out, std::uint8_t attribute) const {
  SgrWriter sgr(out);
  sgr.Begin(1) += '0';
  AppendColour(sgr, attribute & 15, false);
  AppendColour(sgr, (attribute >> 4) & 7, true);
  if ((attribute & 0x80) != 0) sgr.Begin(1) += '5';
}

std::string Renderer::ColoursOf(std::uint8_t attribute) const {
  std::string out;
  AppendColours(out, attribute);
  return out;
}

void Renderer::Colours(Shown& shown, std::uint8_t attribute, std::string& out) const {
  if (shown.attribute == attribute) return;
  const int old = shown.attribute;
  shown.attribute = attribute;
  // From unknown colours: reset, then say everything.
  if (old < 0) {
    AppendColours(out, attribute);
    return;
  }
  // Only what changed; or a reset and everything, where that is shorter
  // (blink turned off with both colours changed).
  const int foreground = attribute & 15;
  const int background = (attribute >> 4) & 7;
  const bool blink = (attribute & 0x80) != 0;
  const std::size_t start = out.size();
  {
    SgrWriter sgr(out);
    if ((old & 15) != foreground) AppendColour(sgr, foreground, false);
    if (((old >> 4) & 7) != background) AppendColour(sgr, background, true);
    if (((old & 0x80) != 0) != blink) sgr.Begin(1) += blink ? "5" : "25";
  }
  if (!blink && (old & 0x80) != 0) {
    std::string reset;
    AppendColours(reset, attribute);
    if (reset.size() < out.size() - start) out.replace(start, std::string::npos, reset);
  }
}

}  // namespace console
