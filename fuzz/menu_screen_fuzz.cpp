// The menu picture loaded from a SCREEN.PIX holding the input and painted
// on the in-process console: shorter than 4,000 bytes it fails; otherwise
// the screen memory is exactly its first 4,000 bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/menu_screen.h"
#include "console/console.h"
#include "console/session.h"
#include "fuzz_dir.h"
#include "virtual_console.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = open("SCREEN.PIX", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(fd >= 0);
  Check(write(fd, data, size) == static_cast<ssize_t>(size));
  close(fd);

  console::VirtualConsole vc;
  console::Session session(vc);
  bool failed = false;
  try {
    app::LoadMenuScreen();
    app::DrawMenuScreen();
  } catch (const console::Failure&) {
    failed = true;
  }
  const console::Screen::Memory& memory = session.screen().memory();
  if (size < 4000) {
    Check(failed);
  } else {
    Check(!failed);
    Check(std::memcmp(memory.data(), data, 4000) == 0);
    for (int c = 1; c <= 80; ++c) {
      for (int r = 1; r <= 25; ++r) {
        Check(app::CellFore[c][r] >= 0 && app::CellFore[c][r] <= 31);
        Check(app::CellBack[c][r] >= 0 && app::CellBack[c][r] <= 7);
      }
    }
  }
  return 0;
}
