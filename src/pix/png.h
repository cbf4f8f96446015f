// A screen image drawn as a picture, as a PC shows it, by libansilove.
#pragma once

#include <string>

#include "pix/ansi_art.h"

namespace pix {

// Whether this build draws pictures (it was built with libansilove).
bool CanDrawPng();

// The image as a PNG file's bytes: 640 x 400 pixels, each cell in the
// 8 x 16 font of code page 437 in the VGA palette, blinking cells shown
// steady in their colours. Throws console::Failure saying why when it
// cannot be drawn (or the build cannot draw).
std::string DrawPng(const Image& image);

}  // namespace pix
