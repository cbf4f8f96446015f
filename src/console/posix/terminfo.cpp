#include "console/posix/terminfo.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// Last: it defines a macro for the name of every capability.
#include <term.h>

namespace console::posix {

namespace {

// The terminfo library reads a description's file into a buffer on the
// stack, some 32 KB deeper than the program ever goes otherwise; those
// pages would stay the program's for its whole run. The pages below the
// caller's, none of which holds anything once the reading has returned,
// are given back (a look at them again finds zeros). Those below the
// lowest the stack ever reached are not mapped, and are left as they are.
[[gnu::noinline]] void GiveBackStackBelow() {
  constexpr std::uintptr_t kDepth = 128 * 1024;
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // A page of room for this call and the one it makes.
  const std::uintptr_t top =
      (here & ~(static_cast<std::uintptr_t>(page) - 1)) - static_cast<std::uintptr_t>(page);
  if (top < kDepth) return;
  madvise(reinterpret_cast<void*>(top - kDepth), kDepth, MADV_DONTNEED);
}

// A string capability, "" where the description has none.
std::string StringOf(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

TerminalDescription ReadDescription(const char* term) {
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
  description.keypad_on = ControlSequencesOf(StringOf("smkx"));
  description.keypad_off = ControlSequencesOf(StringOf("rmkx"));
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

}  // namespace

TerminalDescription ReadTerminalDescription(const char* term) {
  TerminalDescription description = ReadDescription(term);
  GiveBackStackBelow();
  return description;
}

}  // namespace console::posix
