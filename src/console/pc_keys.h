// The PC's keys that read as code 0 and a scan code, and the keys given by
// a character with Shift, Ctrl or Alt held, named once for every source of
// key presses: a terminal's escape sequences (input_decoder) and a
// console's key events.
#pragma once

#include <array>
#include <cstdint>

#include "console/keyboard.h"

namespace console::keys {

// Where the codes below come from. A function or cursor key reads as code
// 0 and the second byte that the BIOS keyboard service (interrupt 16h)
// returns for it, which these tables call its scan code: the key's scan
// code as the system reads it (scan code set 1) or an extended code the
// BIOS gives the key with Shift, Ctrl or Alt.
// - The keys of the original keyboard: F1-F10 plain and with Shift, Ctrl
//   and Alt (59-113); the cursor keys, Ins and Del (71-83); Ctrl with Home,
//   End, PgUp, PgDn, Left and Right (119, 117, 132, 118, 115, 116); Alt
//   with letters (16-50), digits, - and = (120-131); Shift+Tab (15) and
//   Ctrl+@ (3). See the keyboard's scan codes and the keyboard service's
//   extended codes in the "IBM Personal Computer AT Technical Reference".
// - What the 101/102-key keyboard added: F11 and F12 (133-140); Ctrl with
//   Up, Down, Ins, Del and Tab (141, 145-148); Alt with the cursor keys,
//   Ins and Del (151-163) and Tab (165); Alt with the punctuation keys,
//   Backspace and Enter (their keys' scan codes). See the extended
//   keystroke function (interrupt 16h, AH = 10h) in the "IBM Personal
//   System/2 and Personal Computer BIOS Interface Technical Reference".

// The function and cursor keys, and their PC scan codes plain, with Shift,
// with Ctrl and with Alt.
enum Named {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kNamedCount
};

struct Codes {
  std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr std::array<Codes, kNamedCount> kCodes = {{
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},  {62, 87, 97, 107},  {63, 88, 98, 108},
    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140}, {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},
    {75, 75, 115, 155},   {77, 77, 116, 157},   {79, 79, 117, 159}, {80, 80, 145, 160}, {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},
}};

// Modifier bits, as xterm's modifier parameter carries them (parameter - 1).
inline constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// Code 0 and `scan`.
Key Extended(int scan);

// A function or cursor key with these modifiers: Alt before Ctrl before
// Shift, as the BIOS decides.
Key NamedKey(Named named, int modifiers);

// Alt with a printable character: the PC's Alt scan code, or nothing. A
// letter or a punctuation key gives its key's make code (Q 16 ... M 50,
// the order of the keyboard's rows); the digits, - and = give the codes
// 120-131 that the BIOS keeps for them.
Key AltKey(unsigned char ch);

// A key given by its character code (Tab 9, Enter 13, Esc 27, Backspace 8
// or 127, or a printable ASCII character) with modifiers; nothing for what
// the PC has no key for.
Key CodedKey(int code, int modifiers);

}  // namespace console::keys
