/*
 * Maps a key and its modifier bits to the string a key read yields: one character, code 0 with a
 * scan code, or an empty string where no mapping exists. Named keys are looked up in kCodes;
 * character keys go through CodedKey, which hands Alt with a printable character to AltKey. No
 * state is kept between calls.
 */
#include "console/pc_keys.h"

namespace console::keys {

// The braces build a two-byte string, where a C string would end at the zero. Codes above 127 need
// reading back as unsigned char.
Key Extended(int scan) { return Key{'\0', static_cast<char>(scan)}; }

Key NamedKey(Named named, int modifiers) {
  // The index is unchecked, so `named` must be below kNamedCount.
  const Codes& c = kCodes[named];
  if (modifiers & kAlt) return Extended(c.alt);
  if (modifiers & kCtrl) return Extended(c.ctrl);
  if (modifiers & kShift) return Extended(c.shift);
  return Extended(c.plain);
}

Key AltKey(unsigned char ch) {
  static constexpr char kLetters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
  static constexpr std::uint8_t kLetterScan[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                                 33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
  for (int i = 0; i < 26; ++i) {
    // The tables run in parallel: 'A' at index 10 gives 30.
    if (kLetters[i] == ch) return Extended(kLetterScan[i]);
  }
  if (ch >= '1' && ch <= '9') return Extended(120 + (ch - '1'));
  switch (ch) {
    case '0': return Extended(129);
    case '-': return Extended(130);
    case '=': return Extended(131);
    case '[': return Extended(26);
    case ']': return Extended(27);
    case ';': return Extended(39);
    case '\'': return Extended(40);
    case '`': return Extended(41);
    case '\\': return Extended(43);
    case ',': return Extended(51);
    case '.': return Extended(52);
    case '/': return Extended(53);
    default: return {};
  }
}

Key CodedKey(int code, int modifiers) {
  switch (code) {
    case 9:
      if (modifiers & kAlt) return Extended(165);
      if (modifiers & kCtrl) return Extended(148);
      if (modifiers & kShift) return Extended(15);
      return "\t";
    case 13: return (modifiers & kAlt) ? Extended(28) : Key("\r");
    case 27: return "\x1b";
    case 8:
    case 127: return (modifiers & kAlt) ? Extended(14) : Key("\b");
    default: break;
  }
  if (code < 0x20 || code > 0x7E) return {};
  auto ch = static_cast<unsigned char>(code);
  if (modifiers & kAlt) return AltKey(ch);
  if (modifiers & kCtrl) {
    if (ch >= 'a' && ch <= 'z') return Key(1, static_cast<char>(ch - 'a' + 1));
    // '@' must be caught before the range below, which would yield a lone zero byte.
    if (ch == '@' || ch == '2') return Extended(3);  // Ctrl+@ (Ctrl+2) gives code 0, 3 as on the PC
    if (ch == '6') return Key(1, '\x1e');            // Ctrl+6 is Ctrl+^
    if (ch == '-') return Key(1, '\x1f');            // Ctrl+- is Ctrl+_
    if (ch >= '@' && ch <= '_') return Key(1, static_cast<char>(ch - '@'));
    return {};
  }
  // Shift changes letters only: '1' stays '1'.
  if ((modifiers & kShift) && ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
  return Key(1, static_cast<char>(ch));
}

}  // namespace console::keys
