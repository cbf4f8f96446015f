// make-sample-pix: writes the sample disk's menu screen image.
//
//   make-sample-pix CHARACTERS COLOURS OUTPUT
//
// CHARACTERS is the picture as UTF-8 text of code page 437 glyphs, COLOURS
// its colour layer (see tools/sample_disk.h); OUTPUT gets the 4,000 bytes.
#include <cstdio>

#include "console/failure.h"
#include "tools/file_bytes.h"
#include "tools/sample_disk.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("Usage: make-sample-pix CHARACTERS COLOURS OUTPUT\n", stderr);
    return 2;
  }
  try {
    const std::string characters = tools::ReadWholeFile(argv[1]);
    const std::string colours = tools::ReadWholeFile(argv[2]);
    tools::WriteWholeFile(argv[3], tools::MakeScreenImage(characters, colours));
  } catch (const console::Failure& failure) {
    std::fprintf(stderr, "make-sample-pix: %s\n", failure.what.c_str());
    return 1;
  }
  return 0;
}
