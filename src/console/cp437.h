// Code page 437: the glyph of every byte, the byte of a typed character or
// of a glyph, and the UTF-8 that carries those characters.
#pragma once

#include <cstddef>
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

// The byte whose glyph is this character, or -1: the byte of a typed
// character, or else one of 1-31 and 127, whose pictures a screen shows.
int ByteOfGlyph(char32_t character);

// What reading UTF-8 has come to after a byte.
struct Utf8Step {
  enum class Kind {
    kNeedMore,  // the byte begins or goes on with a character
    kDone,      // the byte ends a character
    kInvalid,   // the bytes are no character
  };
  Kind kind = Kind::kNeedMore;
  // kDone: the character, and how many bytes it took.
  // kInvalid: how many bytes, from the first of the character, are dropped
  // as one bad character.
  char32_t character = 0;
  std::size_t length = 0;
  // kInvalid: the byte just read is not among those dropped; it begins
  // afresh and is to be read again.
  bool again = false;
};

// Reads UTF-8 a byte at a time. Only well-formed UTF-8 makes a character:
// no overlong form, no surrogate (U+D800 to U+DFFF), nothing above
// U+10FFFF. A byte that cannot begin a character is dropped on its own. A
// byte that cannot go on with the character begun drops the bytes before
// it (the longest start of a character that could have been well-formed)
// as one bad character, and begins afresh itself. An overlong form, a
// surrogate or a code point past U+10FFFF is found out at its lead (C0,
// C1, F5-FF) or at its second byte, which its lead does not allow.
class Utf8Decoder {
 public:
  Utf8Step Feed(std::uint8_t byte);

  // How many bytes of an unfinished character are held.
  std::size_t held() const { return held_; }
  // Forgets the unfinished character (the input ended within it).
  void Reset() { *this = Utf8Decoder(); }

 private:
  char32_t value_ = 0;
  std::size_t held_ = 0;
  std::size_t left_ = 0;  // bytes still to come
  // The range the next byte must be in: narrower than 0x80-0xBF for the
  // second byte after some leads, which rules out overlong forms,
  // surrogates and code points above U+10FFFF before they are complete.
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
};

// Reads the character at the front of `bytes` as a Utf8Decoder fed them
// one by one does: kDone or kInvalid with the bytes taken or dropped from
// the front, or kNeedMore when all of `bytes` (none, or the start of a
// character) is not yet a character.
Utf8Step FrontCharacter(std::string_view bytes);

}  // namespace console
