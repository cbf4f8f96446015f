// Code page 437: the glyph of every byte, and the byte of a typed character.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// The Unicode code point shown for a byte: 1-31 and 127 as the PC's
// graphic glyphs, 0 and 255 as a blank.
char32_t GlyphOf(std::uint8_t code);

// The glyph as UTF-8 (1 to 3 bytes, never a control character).
std::string_view GlyphUtf8(std::uint8_t code);

// The byte for a typed character, or -1 when code page 437 has none.
// Control characters are not typed characters and give -1.
int ByteOfCharacter(char32_t character);

}  // namespace console
