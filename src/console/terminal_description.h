// What a terminal's description (its terminfo entry, which a POSIX port
// reads) says of the things the program uses, and the choices made from it
// with the environment: the colour form, the keypad mode, the keys it
// lists. The port supplies the facts; the choices are made here, once for
// every port.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.h"

namespace console {

// The keys a description may list that the decoder reads beside its own
// forms: the cursor and editing keys and F1-F12, plain and (the standard
// shifted ones) with Shift, by their capability names.
struct KeyCapability {
  const char* name;
  keys::Named key;
  int modifiers;
};
inline constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", keys::kUp, 0},
    {"kcud1", keys::kDown, 0},
    {"kcuf1", keys::kRight, 0},
    {"kcub1", keys::kLeft, 0},
    {"khome", keys::kHome, 0},
    {"kend", keys::kEnd, 0},
    {"kpp", keys::kPgUp, 0},
    {"knp", keys::kPgDn, 0},
    {"kich1", keys::kIns, 0},
    {"kdch1", keys::kDel, 0},
    {"kf1", keys::kF1, 0},
    {"kf2", keys::kF2, 0},
    {"kf3", keys::kF3, 0},
    {"kf4", keys::kF4, 0},
    {"kf5", keys::kF5, 0},
    {"kf6", keys::kF6, 0},
    {"kf7", keys::kF7, 0},
    {"kf8", keys::kF8, 0},
    {"kf9", keys::kF9, 0},
    {"kf10", keys::kF10, 0},
    {"kf11", keys::kF11, 0},
    {"kf12", keys::kF12, 0},
    {"kLFT", keys::kLeft, keys::kShift},
    {"kRIT", keys::kRight, keys::kShift},
    {"kHOM", keys::kHome, keys::kShift},
    {"kEND", keys::kEnd, keys::kShift},
    {"kPRV", keys::kPgUp, keys::kShift},
    {"kNXT", keys::kPgDn, keys::kShift},
    {"kIC", keys::kIns, keys::kShift},
    {"kDC", keys::kDel, keys::kShift},
};
inline constexpr std::size_t kKeyCapabilityCount = sizeof kKeyCapabilities / sizeof kKeyCapabilities[0];

struct TerminalDescription {
  bool found = false;          // TERM names a description the system has
  int colours = -1;            // its number of colours, -1 when it says none
  bool direct_colour = false;  // its RGB flag (or tmux's Tc): 24-bit colour
  // The keypad's "transmit" mode (smkx), in which the keys send what the
  // description lists, and its undo (rmkx): their control sequences alone
  // (ControlSequencesOf); empty when it has none.
  std::string keypad_on;
  std::string keypad_off;
  // The strings of kKeyCapabilities, in that order, "" where it has none.
  std::vector<std::string> key_strings;
  // Whether it erases (and fills what it inserts) in the current
  // background, its bce flag; otherwise in its own colours.
  bool erases_in_background = false;
  // The erases it lists: characters (ech), the rest of a line (el), the
  // rest of the display (ed); and inserting and deleting characters in a
  // line (ich, dch).
  bool erase_characters = false;
  bool erase_line = false;
  bool erase_display = false;
  bool insert_characters = false;
  bool delete_characters = false;
};

// The control sequences of a description's string, in order, and nothing
// between them: a mode's string is sent as only these, so that text in it
// never reaches the screen and no line end or other control byte moves
// the cursor (as the key strings are only the escape sequences among
// them). An escape sequence is ESC, its intermediates and its final byte;
// a control sequence (ESC [) with its parameters; a control string (ESC ]
// P _ ^ X) up to its BEL or string terminator. A sequence the string
// breaks off is dropped.
std::string ControlSequencesOf(std::string_view text);

// A description's key string and the key it gives.
struct DescribedKey {
  std::string bytes;
  keys::Named key;
  int modifiers;
};

// The keys of a description that the decoder takes: the escape sequences
// among its strings (a string of one control byte keeps that byte's own
// meaning, as Backspace's 127 and Ctrl+H's 8 do), except an Esc and the
// introducer of a terminal string alone.
std::vector<DescribedKey> DescribedKeys(const TerminalDescription& description);

enum class ColourForm {
  kSixteen,  // the 16 ANSI colours, as the terminal's palette shows them
  kDirect,   // 24-bit colour: the VGA palette exactly
};

// The environment the colour form is chosen by: TERM, COLORTERM, TMUX and
// STY (set inside tmux and GNU screen), and the user's own choice,
// TORVANEL_COLOURS; nullptr for those unset.
struct ColourEnvironment {
  const char* term = nullptr;
  const char* colorterm = nullptr;
  const char* tmux = nullptr;
  const char* sty = nullptr;
  const char* forced = nullptr;
};

// The user's choice in TORVANEL_COLOURS: "16" or "24bit"; nothing when
// unset or empty; false in `valid` for any other value.
struct ForcedColourForm {
  bool valid = true;
  std::optional<ColourForm> form;
};
ForcedColourForm ReadForcedColourForm(const char* value);

// The colour form to draw in, as terminal programs choose it: the user's
// choice first; then GNU screen, which drops 24-bit colours, has the 16;
// then a description with 24-bit colour, rxvt-unicode (whose 16 colours
// show blink as a bright background) and COLORTERM=truecolor or 24bit
// have 24-bit colour; anything else (no description at all too) the 16.
ColourForm ChooseColourForm(const TerminalDescription& description, const ColourEnvironment& environment);

// How the screen is drawn in a terminal: the colour form, and which of the
// terminal's own operations may stand in for writing cells one by one.
struct DrawingForm {
  bool truecolor = false;
  // Blanks are erased (ECH, EL, ED) in the current background: where the
  // description says it erases so and lists the three erases.
  bool erase = false;
  // What the terminal erases or inserts takes the current background (bce);
  // otherwise its own colours.
  bool erases_in_background = false;
  // A stretch of a row is shifted by deleting a character at one end and
  // inserting one at the other (DCH, ICH), where the description lists both.
  bool insert_delete = false;
  // Blink shows as a bright background (rxvt-unicode's 16 colours), so that
  // it shows on a blank too; elsewhere a blank's blink does not show.
  bool blink_on_blanks = false;
};

// The drawing form for the terminal: the colour form as ChooseColourForm
// chooses it, and what the description lists.
DrawingForm ChooseDrawingForm(const TerminalDescription& description, const ColourEnvironment& environment);

}  // namespace console
