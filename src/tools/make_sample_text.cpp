// make-sample-text: writes a DOS text file of the sample disk.
//
//   make-sample-text SOURCE OUTPUT
//
// SOURCE is UTF-8 text of code page 437 characters with LF line ends;
// OUTPUT gets its code page 437 bytes with CR LF line ends and a closing
// Ctrl-Z.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/file_bytes.h"
#include "tools/sample_disk.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: make-sample-text SOURCE OUTPUT\n", stderr);
    return 2;
  }
  const auto source = tools::ReadWholeFile(argv[1]);
  if (!source) {
    std::fprintf(stderr, "make-sample-text: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  try {
    if (!tools::WriteWholeFile(argv[2], tools::MakeDosText(*source))) {
      std::fprintf(stderr, "make-sample-text: %s: %s\n", argv[2], std::strerror(errno));
      return 1;
    }
  } catch (const tools::SourceError& error) {
    std::fprintf(stderr, "make-sample-text: %s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
