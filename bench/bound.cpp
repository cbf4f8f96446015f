#include "bound.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace bench {

namespace {

constexpr int kRows = Vt::kRows;
constexpr int kColumns = Vt::kColumns;
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

std::size_t Digits(int n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// ESC [ n F, the n left out when it is 1.
std::size_t Csi(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }

// The colours in force: a foreground (-1 the terminal's, -2 not known), a
// background and the blink.
struct Pen {
  int fg = -2;
  int bg = -2;
  int blink = -1;  // -1 not known
  bool operator<(const Pen& other) const {
    return std::tie(fg, bg, blink) < std::tie(other.fg, other.bg, other.blink);
  }
};

// ESC [ ... m with the parameters that change, each as short as it can be:
// 3x, 9x or 39 for the foreground, 4x or 49 for the background, 5 or 25.
std::size_t Sgr(const Pen& from, const Pen& to) {
  std::size_t parameters = 0, bytes = 0;
  if (from.fg != to.fg) {
    bytes += 2;
    ++parameters;
  }
  if (from.bg != to.bg) {
    bytes += 2;
    ++parameters;
  }
  if (from.blink != to.blink) {
    bytes += to.blink == 1 ? 1 : 2;
    ++parameters;
  }
  return parameters == 0 ? 0 : 3 + bytes + (parameters - 1);
}

// A cursor place, row 1-25 and column 1-80; row 0 not known.
struct Place {
  int row = 0;
  int column = 0;
  bool operator<(const Place& other) const {
    return std::tie(row, column) < std::tie(other.row, other.column);
  }
  bool operator==(const Place& other) const { return row == other.row && column == other.column; }
};

// The shortest move from `from` to `to`.
std::size_t Move(const Place& from, const Place& to) {
  if (from == to) return 0;
  // ESC [ r ; c H, with what is 1 left out.
  std::size_t best =
      3 + (to.row == 1 && to.column == 1 ? 0 : Digits(to.row)) + (to.column == 1 ? 0 : 1 + Digits(to.column));
  if (from.row == 0) return best;
  std::size_t vertical = 0;
  const int down = to.row - from.row;
  if (down > 0) vertical = std::min<std::size_t>(static_cast<std::size_t>(down), Csi(down));
  if (down < 0) vertical = Csi(-down);
  std::size_t horizontal = 1 + (to.column > 1 ? Csi(to.column - 1) : 0);  // CR first
  if (to.column == from.column) horizontal = 0;
  if (to.column > from.column) horizontal = std::min(horizontal, Csi(to.column - from.column));
  if (to.column < from.column) {
    const int back = from.column - to.column;
    horizontal = std::min({horizontal, Csi(back), static_cast<std::size_t>(back)});  // backspaces
  }
  return std::min(best, vertical + horizontal);
}

struct Target {
  std::size_t bytes;  // of its glyph
  Pen pen;
  bool blank = false;     // shows only its background (and blink, where that shows)
  bool erasable = false;  // what an erase in its background leaves
  bool ready = false;     // shows as it should already (after a whole erase)
};

class Painter {
 public:
  Painter(const BoundScreen& screen, const BoundTerminal& terminal) : terminal_(terminal) {
    cursor_ = Place{screen.cursor_row, screen.cursor_column};
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const BoundScreen::Cell& cell = screen.cells[static_cast<std::size_t>((r - 1) * kColumns + c - 1)];
        Target t;
        t.bytes = cell.bytes;
        t.pen = {cell.fg, cell.bg, cell.blink ? 1 : 0};
        const bool under_cursor = cursor_.row == r && cursor_.column == c;
        t.blank = cell.blank && !under_cursor;
        t.erasable = t.blank && !(terminal.blink_on_blanks && cell.blink);
        targets_.push_back(t);
      }
    }
  }

  // The fewest bytes, with the whole screen erased first in `background`
  // (-1: not erased).
  std::size_t Paint(int background) {
    std::size_t start = 0;
    Pen pen;
    if (background >= 0) {
      // The background set, from colours not known, then ESC [ 2 J.
      pen.bg = background;
      start = Sgr(Pen{}, pen) + 4;
    }
    for (Target& t : targets_) t.ready = background >= 0 && t.erasable && t.pen.bg == background;
    // Reaching each cell: the cheapest cost for each pen and cursor place.
    std::vector<std::map<std::pair<Pen, Place>, std::size_t>> at(targets_.size() + 1);
    at[0][{pen, Place{}}] = start;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      Prune(at[i]);
      const int row = static_cast<int>(i) / kColumns + 1;
      const int column = static_cast<int>(i) % kColumns + 1;
      const Target& t = targets_[i];
      for (const auto& [state, cost] : at[i]) {
        const auto& [pen_in, place] = state;
        // Left as it shows.
        if (t.ready) Keep(at[i + 1], pen_in, place, cost);
        // Written: in the colours it needs, or a blank in its background
        // alone, or in the colours of the next cell that shows them.
        const Place after{row, column < kColumns ? column + 1 : column};
        const std::size_t reach = cost + Move(place, {row, column}) + t.bytes;
        if (!t.blank) {
          Keep(at[i + 1], t.pen, after, reach + Sgr(pen_in, t.pen));
        } else {
          Pen own = pen_in;
          own.bg = t.pen.bg;
          if (terminal_.blink_on_blanks) own.blink = t.pen.blink;
          Keep(at[i + 1], own, after, reach + Sgr(pen_in, own));
          if (const Pen* next = NextShown(i); next != nullptr && next->bg == t.pen.bg &&
                                              (!terminal_.blink_on_blanks || next->blink == t.pen.blink))
            Keep(at[i + 1], *next, after, reach + Sgr(pen_in, *next));
        }
        // Erased: from here a run of blanks of its background in the row.
        if (!terminal_.erase || !t.erasable) continue;
        Pen erasing = pen_in;
        erasing.bg = t.pen.bg;
        const std::size_t begin = cost + Move(place, {row, column}) + Sgr(pen_in, erasing);
        int n = 1;
        for (; column + n - 1 <= kColumns; ++n) {
          const Target& last = targets_[i + static_cast<std::size_t>(n) - 1];
          if (!last.erasable || last.pen.bg != t.pen.bg) break;
          // ESC [ n X; the cursor stays.
          Keep(at[i + static_cast<std::size_t>(n)], erasing, {row, column}, begin + Csi(n));
        }
        // ESC [ K, to the row's end.
        if (column + n - 1 > kColumns)
          Keep(at[i + static_cast<std::size_t>(n - 1)], erasing, {row, column}, begin + 3);
      }
    }
    std::size_t best = kNever;
    for (const auto& [state, cost] : at.back()) {
      // The cursor placed and shown, where it shows.
      const std::size_t end = cursor_.row == 0 ? 0 : Move(state.second, cursor_) + 6;
      best = std::min(best, cost + end);
    }
    return best;
  }

 private:
  static void Keep(std::map<std::pair<Pen, Place>, std::size_t>& states, const Pen& pen, const Place& place,
                   std::size_t cost) {
    auto [it, added] = states.try_emplace({pen, place}, cost);
    if (!added) it->second = std::min(it->second, cost);
  }

  // A state that costs more than the cheapest by more than a change of all
  // the colours and a move anywhere can reach nothing the cheapest cannot
  // reach for less.
  static void Prune(std::map<std::pair<Pen, Place>, std::size_t>& states) {
    std::size_t least = kNever;
    for (const auto& entry : states) least = std::min(least, entry.second);
    constexpr std::size_t kRoom = 13 + 9;  // ESC[39;49;25m, ESC[25;80H
    for (auto it = states.begin(); it != states.end();) {
      it = it->second > least + kRoom ? states.erase(it) : std::next(it);
    }
  }

  // The colours of the next cell after `i` in its row that shows its
  // foreground, if any.
  const Pen* NextShown(std::size_t i) const {
    for (std::size_t j = i + 1; j < targets_.size() && j % kColumns != 0; ++j) {
      if (!targets_[j].blank && !targets_[j].ready) return &targets_[j].pen;
    }
    return nullptr;
  }

  BoundTerminal terminal_;
  Place cursor_;
  std::vector<Target> targets_;
};

}  // namespace

BoundScreen BoundScreen::Of(const Vt& vt) {
  BoundScreen screen;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const testkit::Cell& cell = vt.At(r, c);
      screen.cells[static_cast<std::size_t>((r - 1) * kColumns + c - 1)] = {
          static_cast<std::uint8_t>(cell.glyph.size()), cell.glyph == " ", static_cast<std::int8_t>(cell.fg),
          static_cast<std::int8_t>(cell.bg), cell.blink};
    }
  }
  if (vt.cursor_shown()) {
    screen.cursor_row = vt.row();
    screen.cursor_column = vt.column();
  }
  return screen;
}

std::string BoundScreen::Key() const {
  std::string key;
  key.reserve(cells.size() * 5 + 2);
  for (const Cell& cell : cells) {
    key += static_cast<char>(cell.bytes);
    key += cell.blank ? 'b' : '-';
    key += static_cast<char>(cell.fg);
    key += static_cast<char>(cell.bg);
    key += cell.blink ? 'b' : '-';
  }
  key += static_cast<char>(cursor_row);
  key += static_cast<char>(cursor_column);
  return key;
}

std::size_t PaintBound(const BoundScreen& screen, const BoundTerminal& terminal) {
  Painter painter(screen, terminal);
  std::size_t best = painter.Paint(-1);
  if (terminal.erase) {
    bool backgrounds[8] = {};
    for (const BoundScreen::Cell& cell : screen.cells) {
      if (cell.blank && cell.bg >= 0 && cell.bg < 8) backgrounds[cell.bg] = true;
    }
    for (int background = 0; background < 8; ++background) {
      if (backgrounds[background]) best = std::min(best, painter.Paint(background));
    }
  }
  return best;
}

}  // namespace bench
