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

// The length of Csi(n, final).
std::size_t CsiLength(int n) {
  std::size_t digits = 0;
  if (n != 1) {
    for (int left = n; left > 0; left /= 10) ++digits;
  }
  return 3 + digits;
}

// Whether a cell's character shows as a space: codes 0, 32 and 255, whose
// glyph in code page 437 is the space (cp437.cpp).
bool IsBlank(ShownCells::Value cell) {
  const ShownCells::Value code = cell & 0xFF;
  return code == 0x20 || code == 0x00 || code == 0xFF;
}

// A blank that the terminal erased or inserted: the background it took,
// no blink, and no foreground known (a bit above those of a PC cell).
constexpr ShownCells::Value kNoForeground = 0x10000;
ShownCells::Value Erased(int background) {
  return ' ' | (static_cast<ShownCells::Value>(background) << 12) | kNoForeground;
}

int BackgroundOf(ShownCells::Value cell) { return static_cast<int>((cell >> 12) & 7); }
bool BlinksIn(ShownCells::Value cell) { return (cell & 0x8000) != 0; }

// A frame's stretch of differing cells is shifted only where at least this
// many more cells come right by it: the shift costs two sequences and two
// moves.
constexpr int kShiftGain = 6;
// The whole screen is erased first only where that leaves this many fewer
// cells to send (the erase and its colours cost about as many bytes).
constexpr int kEraseGain = 8;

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

// One row of the frame: what each of its cells is to show.
struct Renderer::Row {
  const Screen* screen;
  int row;
  int first;        // the index of its cell in column 1
  int cursor_cell;  // the cell under the visible cursor, -1 when hidden
  std::array<ShownCells::Value, Screen::kColumns> want;

  ShownCells::Value Want(int column) const { return want[static_cast<std::size_t>(column - 1)]; }
  int Index(int column) const { return first + column - 1; }
  bool Whole(int column) const { return Index(column) == cursor_cell; }
};

namespace {

DrawingForm CellsOnly(bool truecolor) {
  DrawingForm form;
  form.truecolor = truecolor;
  return form;
}

}  // namespace

inline ShownCells::Value Renderer::Visible(ShownCells::Value cell, bool whole) const {
  if (cell >= ShownCells::kBlank || !IsBlank(cell)) return cell;
  if (whole) return (cell & ~ShownCells::Value{0xFF}) | ' ';
  const ShownCells::Value attribute = (cell >> 8) & (form_.blink_on_blanks ? 0xF0 : 0x70);
  return ' ' | attribute << 8;
}

Renderer::Renderer(bool truecolor) : Renderer(CellsOnly(truecolor)) {}

Renderer::Renderer(const DrawingForm& form) : form_(form) { Invalidate(); }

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
  const bool every_row = scrolled != 0;
  // A screen to clear is erased in the background that leaves least to
  // paint; any other is erased first where that costs less.
  const int erase_background = ScreenEraseBackground(shown_, screen, every_row);
  plain.bytes =
      Paint(plain.shown, screen, every_row, shown_.clear_first ? erase_background : -1, plain.first_cell);
  if (erase_background >= 0 && !shown_.clear_first) {
    Painted erased{{}, shown_};
    erased.bytes = Paint(erased.shown, screen, true, erase_background, erased.first_cell);
    if (erased.bytes.size() < plain.bytes.size()) plain = std::move(erased);
  }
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
  const std::string repaint = Paint(shown, screen, true, -1, first_cell);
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

std::string Renderer::Paint(Shown& shown, const Screen& screen, bool every_row, int erase_background,
                            std::size_t& first_cell) const {
  const Screen::Memory& memory = screen.memory();
  std::string out;
  first_cell = std::string::npos;
  if (shown.clear_first) {
    shown.clear_first = false;
    every_row = true;
    if (erase_background < 0) {
      // Erased in the terminal's own colours, which no cell has.
      out += ansi::kPlainColours;
      out += ansi::kHome;
      out += ansi::kEraseScreen;
      shown.row = 1;
      shown.column = 1;
      shown.attribute = -1;
    }
  }
  const int cursor = screen.cursor_visible() ? CellIndex(screen.row(), screen.column()) : -1;
  if (erase_background >= 0) {
    first_cell = out.size();
    // Erased in a background that many cells have, in the colours of the
    // first cell written after it where it has that background, or else
    // in those of its first blank (a cleared page's colours).
    int next = -1;
    int blank = -1;
    for (int i = 0; i < Screen::kCells && next == -1; ++i) {
      const ShownCells::Value cell = CellAt(memory, i);
      if (BackgroundOf(cell) != erase_background) continue;
      if (!IsBlank(cell) || i == cursor) {
        next = static_cast<int>(cell >> 8);
      } else if (blank < 0) {
        blank = static_cast<int>(cell >> 8);
      }
    }
    BlankColours(shown, static_cast<std::uint8_t>(erase_background << 4), next >= 0 ? next : blank, true,
                 out);
    out += ansi::kEraseScreen;
    shown.cells.Fill(Erased(erase_background));
    every_row = true;
  }
  every_row = every_row || shown.compare_all;
  for (int row = 1; row <= Screen::kRows; ++row) {
    // (The cursor's row too: the cursor may have come to a blank whose
    // foreground is not the one the memory has.)
    if (!every_row && screen.RowWrittenAt(row) <= shown.painted_at && (cursor < 0 || row != screen.row()))
      continue;
    Row cells{&screen, row, CellIndex(row, 1), cursor, {}};
    for (int column = 1; column <= Screen::kColumns; ++column)
      cells.want[static_cast<std::size_t>(column - 1)] = CellAt(memory, cells.Index(column));
    PaintRow(shown, cells, out, first_cell);
  }
  shown.painted_at = screen.write_clock();
  shown.compare_all = false;
  if (screen.cursor_visible()) {
    if (shown.row != screen.row() || shown.column != screen.column()) {
      MoveTo(shown, screen.row(), screen.column(), memory, cursor, out);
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

ShownCells::Value Renderer::Fill(const Shown& shown) const {
  if (!form_.erases_in_background) return ShownCells::kBlank;
  return shown.attribute >= 0 ? Erased((shown.attribute >> 4) & 7) : ShownCells::kUnknown;
}

int Renderer::ScreenEraseBackground(const Shown& shown, const Screen& screen, bool every_row) const {
  if (!form_.erase) return -1;
  const bool all = every_row || shown.compare_all || shown.clear_first;
  const auto written = [&](int row) { return all || screen.RowWrittenAt(row) > shown.painted_at; };
  // Only a frame that writes more than a row can gain from it.
  int rows = 0;
  for (int row = 1; row <= Screen::kRows && rows < 2; ++row) rows += written(row) ? 1 : 0;
  if (rows < 2) return -1;

  const Screen::Memory& memory = screen.memory();
  const int cursor = screen.cursor_visible() ? CellIndex(screen.row(), screen.column()) : -1;
  // By background: the blanks to send that the erase leaves right, and
  // those right already that an erase in another background would not.
  std::array<int, 8> gained{};
  std::array<int, 8> kept{};
  int others_kept = 0;  // right already, and no erase leaves them so
  for (int i = 0; i < Screen::kCells; ++i) {
    const ShownCells::Value want = CellAt(memory, i);
    const bool whole = i == cursor;
    const bool differs =
        shown.clear_first ||
        (written(i / Screen::kColumns + 1) &&
         shown.cells.Differs(i, want, screen, [&](ShownCells::Value held, ShownCells::Value wanted) {
           return Visible(held, whole) == Visible(wanted, whole);
         }));
    // A child's text that stays is never erased.
    if (!differs && shown.cells.Foreign(i)) return -1;
    const bool erasable = IsBlank(want) && !whole && !(form_.blink_on_blanks && BlinksIn(want));
    if (erasable) {
      (differs ? gained : kept)[static_cast<std::size_t>(BackgroundOf(want))] += 1;
    } else if (!differs) {
      ++others_kept;
    }
  }
  int best = 0;
  int best_gain = 0;
  for (int background = 0; background < 8; ++background) {
    int gain = gained[static_cast<std::size_t>(background)] - others_kept;
    for (int other = 0; other < 8; ++other) {
      if (other != background) gain -= kept[static_cast<std::size_t>(other)];
    }
    if (background == 0 || gain > best_gain) {
      best = background;
      best_gain = gain;
    }
  }
  return shown.clear_first || best_gain >= kEraseGain ? best : -1;
}

namespace {

using RowCells = std::array<ShownCells::Value, Screen::kColumns>;

// What a row shows after a stretch of it, columns first to last, has
// moved one column, as the terminal's deleting and inserting move it: to
// the left, the cell in column first is deleted and a blank (`fill`)
// inserted in column last; to the right, the cell in column last is
// deleted and a blank inserted in column first. Deleting comes first, so
// that what lies right of the stretch moves back into place with the
// insert and nothing that stays on the row falls off it.
template <typename Remove, typename Insert>
void ShiftSteps(int first, int last, bool left, Remove remove, Insert insert) {
  if (left) {
    remove(first);
    if (last < Screen::kColumns) insert(last);
  } else {
    if (last < Screen::kColumns) remove(last);
    insert(first);
  }
}

void RemoveCell(RowCells& cells, int column, ShownCells::Value fill) {
  std::copy(cells.begin() + column, cells.end(), cells.begin() + column - 1);
  cells.back() = fill;
}

void InsertCell(RowCells& cells, int column, ShownCells::Value fill) {
  std::copy_backward(cells.begin() + column - 1, cells.end() - 1, cells.end());
  cells[static_cast<std::size_t>(column - 1)] = fill;
}

}  // namespace

void Renderer::PaintRow(Shown& shown, const Row& cells, std::string& out, std::size_t& first_cell) const {
  if (!form_.insert_delete) {
    PaintCells(shown, cells, out, first_cell);
    return;
  }
  // A stretch of the row that has moved one column (a centred text one
  // character longer or shorter) may cost less shifted than written again.
  // What each cell is to show, as it is compared.
  RowCells wanted;
  for (int column = 1; column <= Screen::kColumns; ++column)
    wanted[static_cast<std::size_t>(column - 1)] = Visible(cells.Want(column), cells.Whole(column));
  const auto same = [&](int column, ShownCells::Value held) {
    return Visible(held, cells.Whole(column)) == wanted[static_cast<std::size_t>(column - 1)];
  };
  RowCells held;
  int first = 0, last = 0, differing = 0;
  bool foreign = false;  // a child's text, which no shift may move
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const int i = cells.Index(column);
    held[static_cast<std::size_t>(column - 1)] = shown.cells[i];
    const bool differs =
        shown.cells.Differs(i, cells.Want(column), *cells.screen,
                            [&](ShownCells::Value h, ShownCells::Value) { return same(column, h); });
    if (differs) {
      if (first == 0) first = column;
      last = column;
      ++differing;
    }
    foreign = foreign || (first != 0 && shown.cells.Foreign(i));
  }
  if (differing < kShiftGain + 2 || foreign) {
    PaintCells(shown, cells, out, first_cell);
    return;
  }
  // Which way the stretch moved, if either: the cells of first to last
  // that would come right (a quick count, before the shifts are weighed).
  int to_left = 0, to_right = 0;
  for (int column = first; column <= last; ++column) {
    if (column < Screen::kColumns && same(column, held[static_cast<std::size_t>(column)])) ++to_left;
    if (column > 1 && same(column, held[static_cast<std::size_t>(column - 2)])) ++to_right;
  }
  const ShownCells::Value fill = Fill(shown);
  int direction = -1;  // 1 left, 0 right
  int fewest = differing - kShiftGain;
  for (const bool left : {true, false}) {
    if ((left ? to_left : to_right) < kShiftGain) continue;
    RowCells shifted = held;
    ShiftSteps(
        first, last, left, [&](int column) { RemoveCell(shifted, column, fill); },
        [&](int column) { InsertCell(shifted, column, fill); });
    int still = 0;
    for (int column = first; column <= Screen::kColumns; ++column)
      still += same(column, shifted[static_cast<std::size_t>(column - 1)]) ? 0 : 1;
    if (still < fewest) {
      fewest = still;
      direction = left ? 1 : 0;
    }
  }
  if (direction < 0) {
    PaintCells(shown, cells, out, first_cell);
    return;
  }

  // Both ways, keeping the shorter.
  const auto keep = [&](RowCells& row) {
    for (int column = 1; column <= Screen::kColumns; ++column)
      row[static_cast<std::size_t>(column - 1)] = shown.cells[cells.Index(column)];
  };
  const auto put_back = [&](const RowCells& row) {
    for (int column = 1; column <= Screen::kColumns; ++column)
      shown.cells.Set(cells.Index(column), row[static_cast<std::size_t>(column - 1)]);
  };
  const int at_row = shown.row, at_column = shown.column, attribute = shown.attribute;
  std::string plain;
  std::size_t plain_first = std::string::npos;
  PaintCells(shown, cells, plain, plain_first);
  RowCells plain_cells;
  keep(plain_cells);
  const int plain_row = shown.row, plain_column = shown.column, plain_attribute = shown.attribute;

  put_back(held);
  shown.row = at_row;
  shown.column = at_column;
  shown.attribute = attribute;
  std::string shifted;
  Shift(shown, cells, first, last, direction == 1, shifted);
  std::size_t ignored = std::string::npos;
  PaintCells(shown, cells, shifted, ignored);
  if (shifted.size() < plain.size()) {
    if (first_cell == std::string::npos) first_cell = out.size();
    out += shifted;
    return;
  }
  put_back(plain_cells);
  shown.row = plain_row;
  shown.column = plain_column;
  shown.attribute = plain_attribute;
  if (first_cell == std::string::npos && plain_first != std::string::npos)
    first_cell = out.size() + plain_first;
  out += plain;
}

void Renderer::Shift(Shown& shown, const Row& cells, int first, int last, bool left, std::string& out) const {
  const Screen::Memory& memory = cells.screen->memory();
  RowCells row;
  for (int column = 1; column <= Screen::kColumns; ++column)
    row[static_cast<std::size_t>(column - 1)] = shown.cells[cells.Index(column)];
  const ShownCells::Value fill = Fill(shown);
  const auto step = [&](int column, char final) {
    MoveTo(shown, cells.row, column, memory, cells.cursor_cell, out);
    out += Csi(1, final);
  };
  ShiftSteps(
      first, last, left,
      [&](int column) {
        step(column, ansi::kDeleteCharacters);
        RemoveCell(row, column, fill);
      },
      [&](int column) {
        step(column, ansi::kInsertCharacters);
        InsertCell(row, column, fill);
      });
  for (int column = 1; column <= Screen::kColumns; ++column)
    shown.cells.Set(cells.Index(column), row[static_cast<std::size_t>(column - 1)]);
}

void Renderer::PaintCells(Shown& shown, const Row& cells, std::string& out, std::size_t& first_cell) const {
  const Screen::Memory& memory = cells.screen->memory();
  constexpr int kColumns = Screen::kColumns;
  // Which cells to send, and the colours of the next cell from each on
  // that shows its foreground (a blank written may as well take them).
  std::array<bool, kColumns + 2> send{};
  std::array<int, kColumns + 2> next{};
  next[kColumns + 1] = -1;
  for (int column = kColumns; column >= 1; --column) {
    const ShownCells::Value want = cells.Want(column);
    const bool whole = cells.Whole(column);
    send[static_cast<std::size_t>(column)] = shown.cells.Differs(
        cells.Index(column), want, *cells.screen, [&](ShownCells::Value held, ShownCells::Value wanted) {
          return Visible(held, whole) == Visible(wanted, whole);
        });
    next[static_cast<std::size_t>(column)] =
        send[static_cast<std::size_t>(column)] && (!IsBlank(want) || whole)
            ? static_cast<int>(want >> 8)
            : next[static_cast<std::size_t>(column + 1)];
  }
  const auto sent = [&](int column) { return send[static_cast<std::size_t>(column)]; };

  for (int column = 1; column <= kColumns;) {
    if (!sent(column)) {
      ++column;
      continue;
    }
    const int i = cells.Index(column);
    const ShownCells::Value cell = cells.Want(column);
    const auto attribute = static_cast<std::uint8_t>(cell >> 8);
    const bool blank = IsBlank(cell) && !cells.Whole(column);
    if (first_cell == std::string::npos) first_cell = out.size();

    if (blank && form_.erase && !(form_.blink_on_blanks && BlinksIn(cell))) {
      // The run an erase may cover: blanks of this background, not the
      // cursor's cell, and none a child's text that stays; and the last
      // of them to send.
      const int background = BackgroundOf(cell);
      int end = column;
      int last = column;
      for (; end <= kColumns; ++end) {
        const ShownCells::Value want = cells.Want(end);
        if (!IsBlank(want) || cells.Whole(end) || BackgroundOf(want) != background ||
            (form_.blink_on_blanks && BlinksIn(want)) ||
            (!sent(end) && shown.cells.Foreign(cells.Index(end))))
          break;
        if (sent(end)) last = end;
      }
      int target = end;  // the next cell to send after the run
      while (target <= kColumns && !sent(target)) ++target;
      const int count = last - column + 1;
      const std::size_t spaces = static_cast<std::size_t>(count) +
                                 (target <= kColumns && target > last + 1 ? CsiLength(target - last - 1) : 0);
      const std::size_t characters = CsiLength(count) + (target <= kColumns ? CsiLength(target - column) : 0);
      const std::size_t line = end > kColumns ? sizeof ansi::kEraseToEndOfLine - 1 : std::string::npos;
      if (std::min(characters, line) < spaces) {
        MoveTo(shown, cells.row, column, memory, cells.cursor_cell, out);
        BlankColours(shown, attribute, next[static_cast<std::size_t>(column)], true, out);
        const int through = line <= characters ? kColumns : last;
        out += line <= characters ? std::string(ansi::kEraseToEndOfLine) : Csi(count, ansi::kEraseCharacters);
        for (int c = column; c <= through; ++c) shown.cells.Set(cells.Index(c), Erased(background));
        column = through + 1;
        continue;
      }
    }

    MoveTo(shown, cells.row, column, memory, cells.cursor_cell, out);
    if (blank) {
      BlankColours(shown, attribute, next[static_cast<std::size_t>(column + 1)], false, out);
    } else {
      Colours(shown, attribute, out);
    }
    out += GlyphUtf8(static_cast<std::uint8_t>(cell & 0xFF));
    shown.cells.Set(i, (cell & 0xFF) | static_cast<ShownCells::Value>(shown.attribute) << 8);
    // Without auto-wrap the cursor stays on column 80; that place is not
    // relied on.
    shown.column = column < kColumns ? column + 1 : 0;
    ++column;
  }
}

void Renderer::BlankColours(Shown& shown, std::uint8_t attribute, int next, bool erase,
                            std::string& out) const {
  // What must agree: the background, and the blink where it shows on a
  // blank (an erase leaves none).
  const int mask = !erase && form_.blink_on_blanks ? 0xF0 : 0x70;
  const int pen = shown.attribute;
  if (pen >= 0 && (pen & mask) == (attribute & mask)) return;
  int target = attribute;
  if (next >= 0 && (next & mask) == (attribute & mask)) {
    target = next;
  } else if (pen >= 0) {
    target = (pen & ~mask) | (attribute & mask);
  }
  Colours(shown, static_cast<std::uint8_t>(target), out);
}

void Renderer::MoveTo(Shown& shown, int row, int column, const Screen::Memory& memory, int cursor_cell,
                      std::string& out) const {
  if (shown.row == row && shown.column == column) return;
  std::string best = CursorPosition(row, column);
  bool rewritten = false;
  const int from = shown.column;
  if (shown.row != 0) {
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
    if (from != 0) {
      if (column == from) {
        horizontal.clear();
      } else if (column > from) {
        KeepShorter(horizontal, Csi(column - from, 'C'));
        // Writing the unchanged cells again in the colours in force may be
        // shorter still, where they show just as they did.
        std::string rewrite;
        bool usable = shown.attribute >= 0;
        for (int c = from; usable && c < column; ++c) {
          const int i = CellIndex(row, c);
          const bool whole = i == cursor_cell;
          const ShownCells::Value want = CellAt(memory, i);
          const ShownCells::Value again = (want & 0xFF) | static_cast<ShownCells::Value>(shown.attribute)
                                                              << 8;
          usable = shown.cells[i] != ShownCells::kForeign &&
                   Visible(shown.cells[i], whole) == Visible(want, whole) &&
                   Visible(again, whole) == Visible(want, whole);
          if (usable) rewrite += GlyphUtf8(static_cast<std::uint8_t>(want & 0xFF));
          if (rewrite.size() >= horizontal.size()) usable = false;  // no gain
        }
        if (usable) {
          horizontal = std::move(rewrite);
          rewritten = true;
        }
      } else {
        KeepShorter(horizontal, Csi(from - column, 'D'));
        if (from - column <= 3)
          KeepShorter(horizontal, std::string(static_cast<std::size_t>(from - column), '\b'));
      }
    }
    if (vertical.size() + horizontal.size() < best.size()) {
      best = vertical + horizontal;
    } else {
      rewritten = false;
    }
  }
  out += best;
  if (rewritten) {
    // They show what was written now.
    for (int c = from; c < column; ++c) {
      const int i = CellIndex(row, c);
      shown.cells.Set(i, (CellAt(memory, i) & 0xFF) | static_cast<ShownCells::Value>(shown.attribute) << 8);
    }
  }
  shown.row = row;
  shown.column = column;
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
  if (form_.truecolor) {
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
