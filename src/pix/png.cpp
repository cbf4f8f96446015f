#include "pix/png.h"

#include "console/failure.h"

#ifdef TORVANEL_HAVE_ANSILOVE
#include <ansilove.h>
#include <sys/mman.h>

#include <array>
#include <cstdint>
#endif

namespace pix {

#ifdef TORVANEL_HAVE_ANSILOVE

bool CanDrawPng() { return true; }

std::string DrawPng(const Image& image) {
  // The file's bytes as a .BIN picture 80 columns wide, each attribute
  // without its blink bit: the cell's colours, steady.
  std::array<std::uint8_t, std::tuple_size_v<Image>> cells;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = i % 2 == 1 ? static_cast<std::uint8_t>(image[i] & 0x7F) : image[i];
  }
  ansilove_ctx context;
  ansilove_options options;
  if (ansilove_init(&context, &options) != 0) console::Fail("libansilove cannot start");
  context.buffer = cells.data();
  context.length = cells.size();
  options.columns = 80;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  const bool drawn =
      ansilove_binary(&context, &options) == 0 && context.png.buffer != nullptr && context.png.length > 0;
  std::string png;
  std::string problem;
  if (drawn) {
    png.assign(reinterpret_cast<const char*>(context.png.buffer),
               static_cast<std::size_t>(context.png.length));
  } else {
    const char* said = ansilove_error(&context);
    problem = said != nullptr ? said : "unknown error";
  }
  // The cells are ours: not for the library to unmap as a file it loaded.
  context.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
  ansilove_clean(&context);
  if (!drawn) console::Fail("libansilove cannot draw it: " + problem);
  return png;
}

#else

bool CanDrawPng() { return false; }

std::string DrawPng(const Image&) { console::Fail("this build cannot draw pictures"); }

#endif

}  // namespace pix
