// The fixed text of the two start-up information screens: one sequence of
// 46 items in two blocks, each block closed by EndOfBlock, read one item at
// a time from a global read position.
#pragma once

#include <array>
#include <string_view>

#include "console/console.h"

namespace info {

// The item that closes a block: exactly one space.
inline constexpr std::string_view EndOfBlock = " ";

// The blocks, by the number of their first item.
enum InfoBlock : int {
  OffersBlock = 1,     // items 1 to 23: subscription and upgrade offers, help
  HowToUseBlock = 24,  // items 24 to 46: how to use the disk
};

inline constexpr int kInfoItems = 46;

// The items, item k at index k - 1, byte for byte (156 is the pound sign).
extern const std::array<std::string_view, kInfoItems> InfoText;

// The number of the next item to read, 1 to 47 (47: all have been read).
extern int InfoPosition;

// Sets the read position to the first item of the block.
void SeekInfoBlock(InfoBlock block);

// The item at the read position, which then moves on by one. Reading past
// the last item is a failure.
console::Text NextInfoItem();

}  // namespace info
