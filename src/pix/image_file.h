// Screen image files: reading them as the menu does, judging whether the
// menu can use one, ANSI art files read in pieces, and the image as
// coloured UTF-8 text.
#pragma once

#include <string>

#include "pix/ansi_art.h"

namespace pix {

// Reads the first 4,000 bytes of a screen image. Throws console::Failure
// saying why in a few words when it cannot.
Image ReadImage(const std::string& path);

// Whether the menu can use a file as its SCREEN.PIX, in one line without
// the file's name ("usable", "not usable: ...", "usable; warning: ...").
// `shown` is the file's name as the fix names it.
struct Verdict {
  bool usable = false;
  std::string text;
};
Verdict CheckImage(const std::string& path, const std::string& shown);

// What a file that the menu can use as its picture holds that was likely
// not meant for it: ANSI art (its SAUCE record says so, or it holds escape
// sequences), or more than the 4,000 bytes of a screen image besides an
// editor's SAUCE record. Empty when nothing; otherwise what, what the menu
// makes of it and the fix, which names the file as `shown`.
std::string PictureWarning(const std::string& path, const std::string& shown);

// Converts an ANSI art file, read in pieces; the SAUCE record decides iCE
// colours and is never taken as art. With `utf8` the file is UTF-8 text as
// a terminal shows it (see AnsiOptions). Throws console::Failure saying
// why in a few words when it cannot.
struct AnsiFileResult : Conversion {
  Sauce sauce;
  // Read without `utf8`: the art is valid UTF-8 with characters of more
  // than one byte, so it was likely meant with `utf8`; the first of them.
  bool looks_utf8 = false;
  std::string first_wide_character;
};
AnsiFileResult ConvertAnsiFile(const std::string& path, bool utf8 = false);

// The image as UTF-8 text in 16-colour SGR: each row's cells as their code
// page 437 glyphs, blink as SGR 5, each row ending with a reset and a
// newline.
std::string ImageToAnsi(const Image& image);

}  // namespace pix
