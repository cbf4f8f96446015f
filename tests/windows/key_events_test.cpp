// The console's key events as PC keys: the forms Windows gives and the
// forms Wine's console gives on a terminal (measured: Esc with character 0,
// no enhanced-key flag on the cursor keys; Ctrl+C as a control event).
#include "console/windows/key_events.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using console::Key;
using console::windows::KeyPress;
using console::windows::TranslateKeyEvent;

// These are bits of dwControlKeyState, so a case joins them with | to hold several modifiers at
// once, as AltShiftLetter does with kAlt | kShift.
constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
// AltGr arrives as two bits, right Alt together with left Ctrl. Right Alt by itself is a different
// input: the RightAlt case passes that bit alone and expects the plain Alt scan code, 48 for B.
constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
// The right Ctrl has a bit of its own, so a translation that looked at the left one alone would
// pass the kCtrl cases and miss this key. The RightCtrl cases repeat some of them with the same
// results, such as 94 for F1.
constexpr DWORD kRightCtrl = RIGHT_CTRL_PRESSED;
// This bit tells where the key sits and is no modifier, so it must not change the result: Up gives
// 72 with it and without it.
constexpr DWORD kEnhanced = ENHANCED_KEY;

// Builds the record for one key going down or up, with no modifiers and the key down unless told
// otherwise. A character of 0 means that the key typed none, and a virtual key and scan code of 0
// stand for a character that came without a key.
KEY_EVENT_RECORD Event(WORD virtual_key, WORD scan, wchar_t character, DWORD state = 0, bool down = true) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down ? TRUE : FALSE;
  // The count is 1 in every event built here, so these cases say nothing about how a larger repeat
  // count is treated.
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtual_key;
  event.wVirtualScanCode = scan;
  // uChar is a union, and the wide member is the one to fill: cases such as U+03C0 do not fit in
  // the single byte of AsciiChar.
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = state;
  return event;
}

// The expected form of a key that has no character: a zero character, then the code. The cast is
// required because braces refuse to narrow an int. Codes above 127 keep their byte: 148 becomes
// 0x94, which is -108 where char is signed, so the comparison must be made with a char on both
// sides.
Key Scan(int code) { return Key{'\0', static_cast<char>(code)}; }

// One row of the table below: the event fed in and the whole result wanted for it.
struct Case {
  // Also becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  KEY_EVENT_RECORD event;
  KeyPress expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would show the row as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The fixture holds no state, so rows cannot affect each other through it and their order does not
// matter.
class KeyEvents : public testing::TestWithParam<Case> {};

TEST_P(KeyEvents, GiveThePcKey) {
  const Case& c = GetParam();
  // Compares the break flag and the key together, so an ordinary key wrongly reported as a break
  // fails here even when its key is right.
  EXPECT_EQ(TranslateKeyEvent(c.event), c.expected);
}

// The result wanted when an event is to be ignored, such as a release, a modifier alone or a
// character outside code page 437.
const KeyPress kNothing{};
// Wraps a key as a press that is not the break. Ctrl+C goes through here as "\x03", while the
// CtrlBreak row spells out its KeyPress because it needs the flag true and the key empty.
KeyPress K(Key key) { return {false, std::move(key)}; }

// The empty first argument leaves the suite without a prefix, and the lambda at the end replaces
// GoogleTest's index with the row's name. The codes follow no single offset. F1 is 59, then 84, 94
// and 104 with Shift, Ctrl and Alt, but F11 is 133. Ctrl takes Up from 72 to 141 and Left from 75
// to 115. Alt with a letter gives the scan code itself (Q: 0x10 is 16), while Alt with the digit
// row adds 118 (1: 2 becomes 120). With Ctrl and Alt together the character decides: '@' is typed,
// 0 gives the Alt code.
INSTANTIATE_TEST_SUITE_P(
    , KeyEvents,
    testing::Values(
        // Characters, through code page 437.
        Case{"Letter", Event('A', 0x1E, L'a'), K("a")},
        Case{"ShiftLetter", Event('A', 0x1E, L'A', kShift), K("A")},
        Case{"Digit", Event('3', 0x04, L'3'), K("3")},
        Case{"AccentedLetter", Event('E', 0x12, L'\u00E9'), K("\x82")},
        Case{"PoundSign", Event(VK_OEM_3, 0x29, L'\u00A3', kShift), K("\x9C")},
        Case{"GreekPi", Event(0, 0, L'\u03C0'), K("\xE3")},
        Case{"WineCharacterWithoutKey", Event(0, 0, L'\u00E9'), K("\x82")},
        Case{"NotInCodePage437", Event(0, 0, L'\u20AC'), kNothing},
        Case{"SurrogateHalf", Event(VK_PACKET, 0, static_cast<wchar_t>(0xD83D)), kNothing},
        Case{"NumpadDigitWithNumLock", Event(VK_NUMPAD8, 0x48, L'8', NUMLOCK_ON), K("8")},
        // Keys that are characters of their own.
        Case{"Enter", Event(VK_RETURN, 0x1C, L'\r'), K("\r")},
        Case{"KeypadEnter", Event(VK_RETURN, 0x1C, L'\r', kEnhanced), K("\r")},
        Case{"AltEnter", Event(VK_RETURN, 0x1C, L'\r', kAlt), K(Scan(28))},
        Case{"Backspace", Event(VK_BACK, 0x0E, L'\b'), K("\b")},
        Case{"AltBackspace", Event(VK_BACK, 0x0E, 0, kAlt), K(Scan(14))},
        Case{"Tab", Event(VK_TAB, 0x0F, L'\t'), K("\t")},
        Case{"ShiftTab", Event(VK_TAB, 0x0F, L'\t', kShift), K(Scan(15))},
        Case{"CtrlTab", Event(VK_TAB, 0x0F, 0, kCtrl), K(Scan(148))},
        Case{"EscWindows", Event(VK_ESCAPE, 0x01, L'\x1b'), K("\x1b")},
        Case{"EscWine", Event(VK_ESCAPE, 0x01, 0), K("\x1b")},
        Case{"CtrlOpenBracketIsEsc", Event(VK_OEM_4, 0x1A, L'\x1b', kCtrl), K("\x1b")},
        // Ctrl with a letter, Ctrl+@.
        Case{"CtrlC", Event('C', 0x2E, L'\x03', kCtrl), K("\x03")},
        Case{"CtrlA", Event('A', 0x1E, L'\x01', kCtrl), K("\x01")},
        Case{"CtrlBackslash", Event(VK_OEM_5, 0x2B, L'\x1c', kCtrl), K("\x1c")},
        Case{"CtrlAt", Event('2', 0x03, 0, kCtrl), K(Scan(3))},
        Case{"RightCtrlC", Event('C', 0x2E, L'\x03', kRightCtrl), K("\x03")},
        Case{"RightCtrlAt", Event('2', 0x03, 0, kRightCtrl), K(Scan(3))},
        // Function keys, plain and with Shift, Ctrl and Alt.
        Case{"F1", Event(VK_F1, 0x3B, 0), K(Scan(59))},
        Case{"ShiftF1", Event(VK_F1, 0x3B, 0, kShift), K(Scan(84))},
        Case{"CtrlF1", Event(VK_F1, 0x3B, 0, kCtrl), K(Scan(94))},
        Case{"AltF1", Event(VK_F1, 0x3B, 0, kAlt), K(Scan(104))},
        Case{"RightCtrlF1", Event(VK_F1, 0x3B, 0, kRightCtrl), K(Scan(94))},
        Case{"F10", Event(VK_F10, 0x44, 0), K(Scan(68))}, Case{"F11", Event(VK_F11, 0x57, 0), K(Scan(133))},
        Case{"F12", Event(VK_F12, 0x58, 0), K(Scan(134))},
        Case{"AltF12", Event(VK_F12, 0x58, 0, kAlt), K(Scan(140))},
        // Cursor keys: Windows marks the grey ones enhanced, Wine does not;
        // the keypad's without Num Lock are the same keys.
        Case{"UpWindows", Event(VK_UP, 0x48, 0, kEnhanced), K(Scan(72))},
        Case{"UpWine", Event(VK_UP, 0x48, 0), K(Scan(72))},
        Case{"ShiftUp", Event(VK_UP, 0x48, 0, kShift | kEnhanced), K(Scan(72))},
        Case{"CtrlUp", Event(VK_UP, 0x48, 0, kCtrl), K(Scan(141))},
        Case{"AltUp", Event(VK_UP, 0x48, 0, kAlt), K(Scan(152))},
        Case{"CtrlLeft", Event(VK_LEFT, 0x4B, 0, kCtrl | kEnhanced), K(Scan(115))},
        Case{"Left", Event(VK_LEFT, 0x4B, 0), K(Scan(75))},
        Case{"Right", Event(VK_RIGHT, 0x4D, 0), K(Scan(77))},
        Case{"Down", Event(VK_DOWN, 0x50, 0), K(Scan(80))},
        Case{"Home", Event(VK_HOME, 0x47, 0), K(Scan(71))},
        Case{"CtrlHome", Event(VK_HOME, 0x47, 0, kCtrl), K(Scan(119))},
        Case{"RightCtrlUp", Event(VK_UP, 0x48, 0, kRightCtrl | kEnhanced), K(Scan(141))},
        Case{"RightCtrlTab", Event(VK_TAB, 0x0F, 0, kRightCtrl), K(Scan(148))},
        Case{"End", Event(VK_END, 0x4F, 0), K(Scan(79))}, Case{"PgUp", Event(VK_PRIOR, 0x49, 0), K(Scan(73))},
        Case{"PgDn", Event(VK_NEXT, 0x51, 0), K(Scan(81))},
        Case{"Ins", Event(VK_INSERT, 0x52, 0), K(Scan(82))},
        Case{"Del", Event(VK_DELETE, 0x53, 0), K(Scan(83))},
        Case{"KeypadHomeWithoutNumLock", Event(VK_HOME, 0x47, 0), K(Scan(71))},
        Case{"KeypadFiveWithoutNumLock", Event(VK_CLEAR, 0x4C, 0), kNothing},
        // Alt with a key: the PC's Alt scan codes, whatever the character.
        Case{"AltLetter", Event('Q', 0x10, L'q', kAlt), K(Scan(16))},
        Case{"AltShiftLetter", Event('M', 0x32, L'M', kAlt | kShift), K(Scan(50))},
        Case{"AltLetterWithoutCharacter", Event('A', 0x1E, 0, kAlt), K(Scan(30))},
        Case{"AltDigit", Event('1', 0x02, L'1', kAlt), K(Scan(120))},
        Case{"AltZero", Event('0', 0x0B, L'0', kAlt), K(Scan(129))},
        Case{"AltMinus", Event(VK_OEM_MINUS, 0x0C, L'-', kAlt), K(Scan(130))},
        Case{"AltEquals", Event(VK_OEM_PLUS, 0x0D, L'=', kAlt), K(Scan(131))},
        Case{"AltSlash", Event(VK_OEM_2, 0x35, L'/', kAlt), K(Scan(53))},
        Case{"AltOpenBracket", Event(VK_OEM_4, 0x1A, L'[', kAlt), K(Scan(26))},
        Case{"AltCloseBracket", Event(VK_OEM_6, 0x1B, L']', kAlt), K(Scan(27))},
        Case{"AltSemicolon", Event(VK_OEM_1, 0x27, L';', kAlt), K(Scan(39))},
        Case{"AltQuote", Event(VK_OEM_7, 0x28, L'\'', kAlt), K(Scan(40))},
        Case{"AltBackquote", Event(VK_OEM_3, 0x29, L'`', kAlt), K(Scan(41))},
        Case{"AltBackslash", Event(VK_OEM_5, 0x2B, L'\\', kAlt), K(Scan(43))},
        Case{"AltComma", Event(VK_OEM_COMMA, 0x33, L',', kAlt), K(Scan(51))},
        Case{"AltPeriod", Event(VK_OEM_PERIOD, 0x34, L'.', kAlt), K(Scan(52))},
        // A layout whose bracket keys type other characters: the key counts.
        Case{"AltOpenBracketKeyTypingU", Event(VK_OEM_4, 0x1A, L'\u00FC', kAlt), K(Scan(26))},
        Case{"AltSpaceIsNoPcKey", Event(VK_SPACE, 0x39, L' ', kAlt), kNothing},
        Case{"RightAlt", Event('B', 0x30, L'b', RIGHT_ALT_PRESSED), K(Scan(48))},
        // AltGr types a layout's third level: the character, no Alt key.
        Case{"AltGrAt", Event('Q', 0x10, L'@', kAltGr), K("@")},
        Case{"AltGrBrace", Event('7', 0x08, L'{', kAltGr), K("{")},
        Case{"AltGrEuroNotInCodePage437", Event('E', 0x12, L'\u20AC', kAltGr), kNothing},
        Case{"CtrlAltLetterWithoutCharacter", Event('X', 0x2D, 0, kCtrl | kAlt), K(Scan(45))},
        // Either Ctrl with either Alt is AltGr when a character comes (Windows
        // takes Ctrl+Alt for AltGr); with none, the PC's Alt key.
        Case{"RightCtrlRightAltCharacter", Event('Q', 0x10, L'@', kRightCtrl | RIGHT_ALT_PRESSED), K("@")},
        Case{"RightCtrlAltGrCharacter", Event('7', 0x08, L'{', kRightCtrl | kAltGr), K("{")},
        Case{"CtrlLeftAltCharacter", Event('Q', 0x10, L'@', kCtrl | kAlt), K("@")},
        Case{"RightCtrlAltLetterWithoutCharacter", Event('X', 0x2D, 0, kRightCtrl | kAlt), K(Scan(45))},
        Case{"AltGrOpenBracketCharacter", Event(VK_OEM_4, 0x1A, L'[', kAltGr), K("[")},
        // Alt and keypad digits: the character comes as Alt is let go.
        Case{"AltKeypadDigit", Event(VK_NUMPAD1, 0x4F, 0, kAlt), kNothing},
        Case{"AltReleasedWithCharacter", Event(VK_MENU, 0x38, L'\u00A3', 0, false), K("\x9C")},
        // Nothing: modifiers alone, releases, keys the console knows nothing of.
        Case{"ShiftAlone", Event(VK_SHIFT, 0x2A, 0, kShift), kNothing},
        Case{"CtrlAlone", Event(VK_CONTROL, 0x1D, 0, kCtrl), kNothing},
        Case{"RightCtrlAlone", Event(VK_CONTROL, 0x1D, 0, kRightCtrl | kEnhanced), kNothing},
        Case{"AltGrAlone", Event(VK_MENU, 0x38, 0, kAltGr | kEnhanced), kNothing},
        Case{"AltAlone", Event(VK_MENU, 0x38, 0, kAlt), kNothing},
        Case{"Release", Event('A', 0x1E, L'a', 0, false), kNothing},
        Case{"AltReleasedWithoutCharacter", Event(VK_MENU, 0x38, 0, 0, false), kNothing},
        Case{"WineUnknownKey", Event(0, 0, 0), kNothing},
        // Ctrl+Break, when the console gives it as a key too.
        Case{"CtrlBreak", Event(VK_CANCEL, 0x46, 0, kCtrl | kEnhanced), KeyPress{true, {}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
