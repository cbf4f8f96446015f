#include "console/windows/key_events.h"

#include <optional>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace console::windows {

namespace {

using keys::kAlt;
using keys::kCtrl;
using keys::kShift;

// The function and cursor keys by virtual-key code. The keypad's keys
// without Num Lock give the same codes as the cursor keys, as the PC's
// keypad gives the same scan codes.
std::optional<keys::Named> NamedOf(WORD virtual_key) {
  if (virtual_key >= VK_F1 && virtual_key <= VK_F12)
    return static_cast<keys::Named>(keys::kF1 + (virtual_key - VK_F1));
  switch (virtual_key) {
    case VK_HOME: return keys::kHome;
    case VK_UP: return keys::kUp;
    case VK_PRIOR: return keys::kPgUp;
    case VK_LEFT: return keys::kLeft;
    case VK_RIGHT: return keys::kRight;
    case VK_END: return keys::kEnd;
    case VK_DOWN: return keys::kDown;
    case VK_NEXT: return keys::kPgDn;
    case VK_INSERT: return keys::kIns;
    case VK_DELETE: return keys::kDel;
    default: return std::nullopt;
  }
}

// The character a key of the US layout types unshifted, for the keys that
// give an Alt key on the PC: letters, digits and punctuation. The letter
// and digit keys' codes are their characters on every layout; the
// punctuation keys' are named for the US layout, as the PC's scan codes
// are.
int UsCharacterOf(WORD virtual_key) {
  if (virtual_key >= 'A' && virtual_key <= 'Z') return virtual_key;
  if (virtual_key >= '0' && virtual_key <= '9') return virtual_key;
  switch (virtual_key) {
    case VK_OEM_MINUS: return '-';
    case VK_OEM_PLUS: return '=';
    case VK_OEM_4: return '[';
    case VK_OEM_6: return ']';
    case VK_OEM_1: return ';';
    case VK_OEM_7: return '\'';
    case VK_OEM_3: return '`';
    case VK_OEM_5: return '\\';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_PERIOD: return '.';
    case VK_OEM_2: return '/';
    default: return -1;
  }
}

int ModifiersOf(DWORD state) {
  int modifiers = 0;
  if (state & SHIFT_PRESSED) modifiers |= kShift;
  if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) modifiers |= kCtrl;
  if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) modifiers |= kAlt;
  return modifiers;
}

// A typed character as a key: a control character (Ctrl with a letter) as
// its code, anything else through code page 437, or nothing.
Key CharacterKey(wchar_t character) {
  if (character == 0) return {};
  if (character < 0x20) return Key(1, static_cast<char>(character));
  const int byte = ByteOfCharacter(character);
  if (byte < 0) return {};
  return Key(1, static_cast<char>(byte));
}

}  // namespace

KeyPress TranslateKeyEvent(const KEY_EVENT_RECORD& event) {
  const WORD virtual_key = event.wVirtualKeyCode;
  const wchar_t character = event.uChar.UnicodeChar;
  if (!event.bKeyDown) {
    // A character typed as Alt and keypad digits comes when Alt is let go.
    if (virtual_key == VK_MENU && character != 0) return {false, CharacterKey(character)};
    return {};
  }
  if (virtual_key == VK_CANCEL) return {true, {}};  // Ctrl+Break

  const int modifiers = ModifiersOf(event.dwControlKeyState);
  if (const auto named = NamedOf(virtual_key)) return {false, keys::NamedKey(*named, modifiers)};
  switch (virtual_key) {
    case VK_TAB: return {false, keys::CodedKey(9, modifiers)};
    case VK_RETURN: return {false, keys::CodedKey(13, modifiers)};
    case VK_ESCAPE: return {false, keys::CodedKey(27, modifiers)};
    case VK_BACK: return {false, keys::CodedKey(8, modifiers)};
    default: break;
  }

  // Ctrl and Alt together with a character are AltGr typing it (a layout's
  // third level, such as @ or a currency sign); Alt alone makes a PC Alt key.
  const bool alt_gr = (modifiers & kAlt) && (modifiers & kCtrl) && character >= 0x20;
  if ((modifiers & kAlt) && !alt_gr) {
    const int us = UsCharacterOf(virtual_key);
    return {false, us < 0 ? Key() : keys::AltKey(static_cast<unsigned char>(us))};
  }
  // Ctrl+@ (Ctrl+2) types no character but is a PC key.
  if (character == 0 && (modifiers & kCtrl) && virtual_key == '2') return {false, keys::CodedKey('@', kCtrl)};
  return {false, CharacterKey(character)};
}

}  // namespace console::windows
