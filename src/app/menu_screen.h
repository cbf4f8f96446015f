#pragma once

#include <array>
#include <cstdint>

namespace app {

// The menu screen image, indexed (column, row) with column 0-80 and row
// 0-25; column 0 and row 0 are never used.
using CellGrid = std::array<std::array<std::int16_t, 26>, 81>;
extern CellGrid CellChar;
extern CellGrid CellFore;  // 0-31, 16 and up blinking
extern CellGrid CellBack;  // 0-7

// Reads SCREEN.PIX of the current directory into the grids.
void LoadMenuScreen();
// Paints all 2,000 cells from the grids.
void DrawMenuScreen();

}  // namespace app
