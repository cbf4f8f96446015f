#include "console/terminal_description.h"

#include <cstring>

namespace console {

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// GNU screen's descriptions: screen, and screen-256color, screen.xterm-256color
// and the like.
bool ScreensTerm(std::string_view term) {
  return term == "screen" || StartsWith(term, "screen-") || StartsWith(term, "screen.");
}

}  // namespace

std::string ControlSequencesOf(std::string_view text) {
  std::string sequences;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\x1b') {
      ++i;
      continue;
    }
    const std::size_t start = i++;
    std::size_t end = std::string_view::npos;  // past the sequence, once it is whole
    if (i < text.size() && text[i] == '[') {
      // Parameters and intermediates (0x20-0x3F), then a final byte.
      for (++i; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x40 && c <= 0x7E) {
          end = i + 1;
          break;
        }
        if (c < 0x20 || c > 0x3F) break;
      }
    } else if (i < text.size() && std::string_view("]P_^X").find(text[i]) != std::string_view::npos) {
      // A control string: up to BEL or ESC backslash.
      for (++i; i < text.size(); ++i) {
        if (text[i] == '\a') {
          end = i + 1;
          break;
        }
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '\\') {
          end = i + 2;
          break;
        }
      }
    } else {
      // Intermediates (0x20-0x2F), then a final byte (0x30-0x7E).
      for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x30 && c <= 0x7E) {
          end = i + 1;
          break;
        }
        if (c < 0x20 || c > 0x2F) break;
      }
    }
    if (end == std::string_view::npos) continue;  // broken off: what follows is read anew
    sequences.append(text.substr(start, end - start));
    i = end;
  }
  return sequences;
}

std::vector<DescribedKey> DescribedKeys(const TerminalDescription& description) {
  std::vector<DescribedKey> keys;
  for (std::size_t i = 0; i < kKeyCapabilityCount && i < description.key_strings.size(); ++i) {
    const std::string& bytes = description.key_strings[i];
    if (bytes.size() < 2 || bytes[0] != '\x1b') continue;
    // Esc and the introducer of a terminal string (as a VT52's F1, ESC P,
    // is DCS's) begins the strings a terminal sends, which are no keys.
    if (bytes.size() == 2 && std::string_view("]P_^X").find(bytes[1]) != std::string_view::npos) continue;
    keys.push_back({bytes, kKeyCapabilities[i].key, kKeyCapabilities[i].modifiers});
  }
  return keys;
}

ForcedColourForm ReadForcedColourForm(const char* value) {
  if (!Set(value)) return {};
  if (std::strcmp(value, "16") == 0) return {true, ColourForm::kSixteen};
  if (std::strcmp(value, "24bit") == 0) return {true, ColourForm::kDirect};
  return {false, std::nullopt};
}

ColourForm ChooseColourForm(const TerminalDescription& description, const ColourEnvironment& environment) {
  if (const ForcedColourForm forced = ReadForcedColourForm(environment.forced); forced.form)
    return *forced.form;
  const std::string_view term = environment.term != nullptr ? environment.term : "";
  // Inside GNU screen, which passes COLORTERM on from the terminal it runs
  // in but drops 24-bit colours: its own TERM, or STY whatever TERM says.
  // tmux, whose TERM was once screen's too, passes 24-bit colours on to its
  // terminal (or the nearest it can show there).
  const bool in_tmux = Set(environment.tmux);
  const bool in_screen = Set(environment.sty);
  if ((ScreensTerm(term) && (!in_tmux || in_screen)) || (in_screen && !in_tmux)) return ColourForm::kSixteen;
  if (description.direct_colour || description.colours >= (1 << 24)) return ColourForm::kDirect;
  if (StartsWith(term, "rxvt-unicode")) return ColourForm::kDirect;
  const char* colorterm = environment.colorterm;
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourForm::kDirect;
  return ColourForm::kSixteen;
}

DrawingForm ChooseDrawingForm(const TerminalDescription& description, const ColourEnvironment& environment) {
  DrawingForm form;
  form.truecolor = ChooseColourForm(description, environment) == ColourForm::kDirect;
  form.erases_in_background = description.erases_in_background;
  form.erase = description.erases_in_background && description.erase_characters && description.erase_line &&
               description.erase_display;
  form.insert_delete = description.insert_characters && description.delete_characters;
  const std::string_view term = environment.term != nullptr ? environment.term : "";
  form.blink_on_blanks = !form.truecolor && StartsWith(term, "rxvt-unicode");
  return form;
}

}  // namespace console
