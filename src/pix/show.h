// Showing a screen image in the terminal, painted as the menu paints it.
#pragma once

#include <string>

#include "pix/ansi_art.h"

namespace pix {

// Paints the image and waits for a key; the terminal is given back as it
// was. Returns the exit status (2 when the terminal cannot be used).
int ShowImage(const Image& image, const std::string& name);

}  // namespace pix
