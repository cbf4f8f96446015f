#include "console/posix/terminfo.h"

// Last: it defines a macro for the name of every capability.
#include <term.h>

namespace console::posix {

namespace {

// A string capability, "" where the description has none.
std::string StringOf(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

}  // namespace

TerminalDescription ReadTerminalDescription(const char* term) {
  TerminalDescription description;
  if (term == nullptr || *term == '\0') return description;
  // With an error return of its own, a missing description neither prints
  // nor ends the program. No descriptor: only the description is read.
  int error = 0;
  if (setupterm(const_cast<char*>(term), -1, &error) != 0) return description;  // not OK
  description.found = true;
  const int number = tigetnum(const_cast<char*>("colors"));
  description.colours = number >= 0 ? number : -1;
  // RGB may be a flag, a number (bits per colour) or a string; tmux's Tc
  // is a flag.
  description.direct_colour = tigetflag(const_cast<char*>("RGB")) > 0 ||
                              tigetnum(const_cast<char*>("RGB")) > 0 || !StringOf("RGB").empty() ||
                              tigetflag(const_cast<char*>("Tc")) > 0;
  description.keypad_on = StringOf("smkx");
  description.keypad_off = StringOf("rmkx");
  for (const KeyCapability& key : kKeyCapabilities) description.key_strings.push_back(StringOf(key.name));
  description.erases_in_background = tigetflag(const_cast<char*>("bce")) > 0;
  description.erase_characters = !StringOf("ech").empty();
  description.erase_line = !StringOf("el").empty();
  description.erase_display = !StringOf("ed").empty();
  description.insert_characters = !StringOf("ich").empty();
  description.delete_characters = !StringOf("dch").empty();
  del_curterm(cur_term);
  return description;
}

}  // namespace console::posix
