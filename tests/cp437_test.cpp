// Code page 437 and the UTF-8 that carries its characters: the one UTF-8
// decoder that the keyboard, the picture tool, the sample disk and the
// failure excerpts share, and the byte of a glyph.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/failure.h"

namespace {

using console::FrontCharacter;
using console::Utf8Decoder;
using console::Utf8Step;
using Kind = Utf8Step::Kind;

// What the decoder made of some bytes, in order: a character, a bad
// character of so many bytes, or, at the end, a character cut short after
// so many bytes.
struct Piece {
  enum { kCharacter, kBad, kCutShort } what;
  std::uint32_t value;  // the code point, or the number of bytes
  bool operator==(const Piece&) const = default;
};
void PrintTo(const Piece& piece, std::ostream* os) {
  static const char* const kNames[] = {"U+", "bad ", "cut short "};
  *os << kNames[piece.what] << std::hex << std::uppercase << piece.value;
}

Piece C(char32_t c) { return {Piece::kCharacter, static_cast<std::uint32_t>(c)}; }
Piece Bad(std::uint32_t bytes) { return {Piece::kBad, bytes}; }
Piece Cut(std::uint32_t bytes) { return {Piece::kCutShort, bytes}; }

// Fed a byte at a time, each byte that begins afresh fed again.
std::vector<Piece> Stream(std::string_view bytes) {
  std::vector<Piece> pieces;
  Utf8Decoder decoder;
  std::size_t taken = 0;  // the bytes of the character being read
  for (const char ch : bytes) {
    for (bool again = true; again;) {
      again = false;
      ++taken;
      const Utf8Step step = decoder.Feed(static_cast<std::uint8_t>(ch));
      if (step.kind == Kind::kNeedMore) {
        EXPECT_EQ(decoder.held(), taken);
        continue;
      }
      EXPECT_EQ(decoder.held(), 0u);
      if (step.kind == Kind::kDone) {
        EXPECT_EQ(step.length, taken);
        pieces.push_back(C(step.character));
      } else {
        // The bytes dropped are all that were read of it, or all but the
        // last, which begins afresh.
        EXPECT_EQ(step.length + (step.again ? 1 : 0), taken);
        pieces.push_back(Bad(static_cast<std::uint32_t>(step.length)));
        again = step.again;
      }
      taken = 0;
    }
  }
  if (decoder.held() > 0) pieces.push_back(Cut(static_cast<std::uint32_t>(decoder.held())));
  return pieces;
}

// Read from the front of a buffer, as the keyboard's decoder reads what it
// holds.
std::vector<Piece> Front(std::string_view bytes) {
  std::vector<Piece> pieces;
  while (!bytes.empty()) {
    const Utf8Step step = FrontCharacter(bytes);
    if (step.kind == Kind::kNeedMore) {
      pieces.push_back(Cut(static_cast<std::uint32_t>(bytes.size())));
      break;
    }
    pieces.push_back(step.kind == Kind::kDone ? C(step.character)
                                              : Bad(static_cast<std::uint32_t>(step.length)));
    EXPECT_GE(step.length, 1u);
    bytes.remove_prefix(step.length);
  }
  return pieces;
}

TEST(Utf8Decoder, ReadsWellFormedUtf8AndDropsTheRestAsBadCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Piece> pieces;
  };
  const std::vector<Case> cases = {
      // Well formed, at the ends of each length.
      {"ascii", std::string("A\0\x7f", 3), {C('A'), C(0), C(0x7F)}},
      {"two bytes", "\xc2\x80\xc2\xa3\xdf\xbf", {C(0x80), C(0xA3), C(0x7FF)}},
      {"three bytes", "\xe0\xa0\x80\xe2\x94\x80\xef\xbf\xbf", {C(0x800), C(0x2500), C(0xFFFF)}},
      {"around the surrogates", "\xed\x9f\xbf\xee\x80\x80", {C(0xD7FF), C(0xE000)}},
      {"four bytes",
       "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
       {C(0x10000), C(0x1F600), C(0x10FFFF)}},
      // Overlong forms: the lead of a two-byte one is no lead at all; the
      // second byte of a longer one is out of the lead's range.
      {"overlong slash", "\xc0\xaf", {Bad(1), Bad(1)}},
      {"overlong two bytes",
       "\xc1\xbf"
       "a",
       {Bad(1), Bad(1), C('a')}},
      {"overlong three bytes", "\xe0\x80\xaf", {Bad(1), Bad(1), Bad(1)}},
      {"overlong three bytes, highest", "\xe0\x9f\xbf", {Bad(1), Bad(1), Bad(1)}},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", {Bad(1), Bad(1), Bad(1), Bad(1)}},
      // Surrogates, alone and as a pair written as two characters.
      {"surrogate", "\xed\xa0\x80", {Bad(1), Bad(1), Bad(1)}},
      {"last surrogate",
       "\xed\xbf\xbf"
       "b",
       {Bad(1), Bad(1), Bad(1), C('b')}},
      {"surrogate pair", "\xed\xa0\xbd\xed\xb8\x80", {Bad(1), Bad(1), Bad(1), Bad(1), Bad(1), Bad(1)}},
      // Beyond U+10FFFF.
      {"above U+10FFFF", "\xf4\x90\x80\x80", {Bad(1), Bad(1), Bad(1), Bad(1)}},
      {"lead F5", "\xf5\x80\x80\x80", {Bad(1), Bad(1), Bad(1), Bad(1)}},
      {"five-byte form", "\xf8\x88\x80\x80\x80", {Bad(1), Bad(1), Bad(1), Bad(1), Bad(1)}},
      {"FE and FF", "\xfe\xff", {Bad(1), Bad(1)}},
      // Stray continuation bytes.
      {"stray continuation", "\x80", {Bad(1)}},
      {"strays between letters",
       "a\x80\xbf"
       "b",
       {C('a'), Bad(1), Bad(1), C('b')}},
      {"one continuation too many", "\xc3\xa9\xa9", {C(0xE9), Bad(1)}},
      // Cut short by what follows: the start is one bad character, and the
      // byte that cut it begins afresh.
      {"cut by a letter",
       "\xe2\x94"
       "A",
       {Bad(2), C('A')}},
      {"four bytes cut by a letter",
       "\xf0\x9f\x98"
       "A",
       {Bad(3), C('A')}},
      {"cut by a lead", "\xc3\xc3\xa9", {Bad(1), C(0xE9)}},
      {"cut by a lead of three", "\xe2\xe2\x94\x80", {Bad(1), C(0x2500)}},
      {"cut by a stray lead", "\xe2\x94\xff", {Bad(2), Bad(1)}},
      {"cut by a control", "\xc3\x1b", {Bad(1), C(0x1B)}},
      // Cut short by the end of the bytes.
      {"two of three at the end", "a\xe2\x94", {C('a'), Cut(2)}},
      {"three of four at the end", "\xf0\x9f\x98", {Cut(3)}},
      {"a lead at the end", "\xc3", {Cut(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Stream(c.bytes), c.pieces);
    EXPECT_EQ(Front(c.bytes), c.pieces);
  }
}

// UTF-8 written out by the rules, apart from the decoder.
std::string Encode(std::uint32_t c, int length) {
  static const unsigned kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
  std::string out(static_cast<std::size_t>(length), '\0');
  for (int i = length - 1; i > 0; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<char>(0x80 | (c & 0x3F));
    c >>= 6;
  }
  out[0] = static_cast<char>(length == 1 ? c : kLeads[length] | c);
  return out;
}

TEST(Utf8Decoder, EveryCodePointComesBackAndNoOtherFormIsACharacter) {
  for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
    const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    const std::string bytes = Encode(c, length);
    const Utf8Step step = FrontCharacter(bytes);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (surrogate) {
      ASSERT_EQ(step.kind, Kind::kInvalid) << std::hex << c;
      ASSERT_EQ(step.length, 1u) << std::hex << c;
    } else {
      ASSERT_EQ(step.kind, Kind::kDone) << std::hex << c;
      ASSERT_EQ(step.character, c);
      ASSERT_EQ(step.length, bytes.size()) << std::hex << c;
    }
    // Every longer form is overlong: no character comes of it.
    for (int longer = length + 1; longer <= 4; ++longer) {
      for (const Piece& piece : Stream(Encode(c, longer))) {
        ASSERT_NE(piece.what, Piece::kCharacter) << std::hex << c << " in " << longer << " bytes";
      }
    }
  }
  // Past U+10FFFF, up to what four bytes can hold.
  for (std::uint32_t c = 0x110000; c < 0x200000; c += 0x111) {
    for (const Piece& piece : Stream(Encode(c, 4))) ASSERT_NE(piece.what, Piece::kCharacter) << std::hex << c;
  }
}

TEST(Cp437, EachGlyphGivesItsByteBack) {
  // Bytes 0 and 255 show as blanks, as 32 does: a blank is 32.
  for (int byte = 1; byte < 255; ++byte) {
    EXPECT_EQ(console::ByteOfGlyph(console::GlyphOf(static_cast<std::uint8_t>(byte))), byte) << byte;
  }
  struct Case {
    char32_t character;
    int byte;
  };
  const Case cases[] = {
      {U' ', 32},          {U'A', 65},        {U'\u263A', 1},    {U'\u00B6', 20},
      {U'\u2302', 127},    {U'\u00A0', 255},  {U'\u03B2', 0xE1}, {U'\u00DF', 0xE1},
      {U'\u00A3', 0x9C},   {U'\u2500', 0xC4}, {U'\u20AC', -1},   {U'\t', -1},
      {U'\0', -1},         {U'\x7F', -1},     {U'\u0085', -1},   {char32_t{0xD800}, -1},
      {U'\U0001F600', -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::ByteOfGlyph(c.character), c.byte)
        << std::hex << static_cast<std::uint32_t>(c.character);
  }
  // A typed character has no control code: the glyphs of 1-31 and 127 are
  // pictures, not keys.
  EXPECT_EQ(console::ByteOfCharacter(U'\u263A'), -1);
  EXPECT_EQ(console::ByteOfCharacter(U'\u2302'), -1);
}

// A setting in a diagnostic: UTF-8 text as it is, every control (C0, DEL,
// C1 as a byte or in UTF-8) and every byte that is no text in octal.
TEST(Shown, KeepsTextAndShowsControlsInOctal) {
  struct Case {
    std::string setting, shown;
  };
  for (const Case& c :
       {Case{"/dev/lp0 ~", "/dev/lp0 ~"}, Case{"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        Case{"\x1b]2;x\a\x7f", "\\033]2;x\\007\\177"},
        Case{"\xc2\x9b"
             "1m",
             "\\302\\2331m"},
        Case{"\x9b\xff", "\\233\\377"}, Case{"\t\n", "\\011\\012"}}) {
    EXPECT_EQ(console::Shown(c.setting), c.shown);
  }
}

TEST(Excerpt, KeepsUtf8TextAndShowsEveryOtherByteAsAQuestionMark) {
  struct Case {
    const char* name;
    std::string text, shown;
  };
  const std::vector<Case> cases = {
      {"text", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80\n", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80\n"},
      {"a C1 control is no text", "a\xc2\x85z", "a??z\n"},
      {"overlong slash", "a\xc0\xafz", "a??z\n"},
      {"overlong three bytes", "a\xe0\x80\xafz", "a???z\n"},
      {"surrogate", "a\xed\xa0\x80z", "a???z\n"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "????\n"},
      {"stray continuation", "\x80z", "?z\n"},
      {"cut short", "\xe2\x94z\n\xc3", "??z\n?\n"},
      {"escape sequence", "\x1b[31mred", "?[31mred\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(console::Excerpt(c.text), c.shown);
  }
  // A character of several bytes counts as one of the line's width.
  std::string wide;
  for (int i = 0; i < 170; ++i) wide += "\xc3\xa9";
  EXPECT_EQ(console::Excerpt(wide, 5, 160), wide.substr(0, 320) + "\n");
}

}  // namespace
