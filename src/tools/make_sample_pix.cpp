// make-sample-pix: writes the sample disk's menu screen image.
//
//   make-sample-pix CHARACTERS COLOURS OUTPUT
//
// CHARACTERS is the picture as UTF-8 text of code page 437 glyphs, COLOURS
// its colour layer (see tools/sample_disk.h); OUTPUT gets the 4,000 bytes.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/file_bytes.h"
#include "tools/sample_disk.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("Usage: make-sample-pix CHARACTERS COLOURS OUTPUT\n", stderr);
    return 2;
  }
  const auto characters = tools::ReadWholeFile(argv[1]);
  if (!characters) {
    std::fprintf(stderr, "make-sample-pix: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const auto colours = tools::ReadWholeFile(argv[2]);
  if (!colours) {
    std::fprintf(stderr, "make-sample-pix: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  try {
    const std::string image = tools::MakeScreenImage(*characters, *colours);
    if (!tools::WriteWholeFile(argv[3], image)) {
      std::fprintf(stderr, "make-sample-pix: %s: %s\n", argv[3], std::strerror(errno));
      return 1;
    }
  } catch (const tools::SourceError& error) {
    std::fprintf(stderr, "make-sample-pix: %s\n", error.what());
    return 1;
  }
  return 0;
}
