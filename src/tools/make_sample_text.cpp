// make-sample-text: writes a DOS text file of the sample disk.
//
//   make-sample-text SOURCE OUTPUT
//
// SOURCE is UTF-8 text of code page 437 characters with LF line ends;
// OUTPUT gets its code page 437 bytes with CR LF line ends and a closing
// Ctrl-Z.
#include <cstdio>

#include "console/failure.h"
#include "tools/file_bytes.h"
#include "tools/sample_disk.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: make-sample-text SOURCE OUTPUT\n", stderr);
    return 2;
  }
  try {
    tools::WriteWholeFile(argv[2], tools::MakeDosText(tools::ReadWholeFile(argv[1])));
  } catch (const console::Failure& failure) {
    std::fprintf(stderr, "make-sample-text: %s\n", failure.what.c_str());
    return 1;
  }
  return 0;
}
