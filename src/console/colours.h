// The PC's 16 text colours: their numbers, their order among the ANSI
// colours, and the VGA palette that shows them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

// A PC colour number has blue in bit 0 and red in bit 2 (1 blue, 4 red);
// an ANSI colour index has them the other way round (1 red, 4 blue), and
// green in bit 1 in both. Bit 3, brightness, is the same.
//
// Swapping the two bits twice gives the number back, so one table turns
// a PC colour into its ANSI index and an ANSI index into its PC colour.
inline constexpr std::array<int, 8> kSwapRedBlue = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI colour index (0-7) of PC colour 0-7; bit 3 is ignored.
constexpr int AnsiOfPc(int colour) { return kSwapRedBlue[static_cast<std::size_t>(colour & 7)]; }

// The PC colour (0-7) of ANSI colour index 0-7; bit 3 is ignored.
constexpr int PcOfAnsi(int index) { return kSwapRedBlue[static_cast<std::size_t>(index & 7)]; }

// The SGR parameters that select PC colour 0-15 as the foreground (30-37,
// bright 90-97) and PC colour 0-7 as the background (40-47).
constexpr int SgrForeground(int colour) { return (colour < 8 ? 30 : 90) + AnsiOfPc(colour); }
constexpr int SgrBackground(int colour) { return 40 + AnsiOfPc(colour); }

struct Rgb {
  std::uint8_t red, green, blue;
};

// The VGA text palette, by PC colour 0-15. Brown (6) is dark yellow with
// its green halved, as the hardware shows it.
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

}  // namespace console
