// torvanel-pix: makes, checks and shows SCREEN.PIX for disk authors.
#include <string>
#include <vector>

#include "console/plain_file.h"
#include "console/program.h"
#include "pix/cli.h"
#include "pix/show.h"

namespace {

// Gathers what depends on the real terminal into one PixIo before RunPix gets it, and returns
// RunPix's result unchanged.
int Main(const std::vector<std::string>& args) {
  pix::PixIo io;
  io.out_is_terminal = console::StandardOutputIsTerminal();
  io.show = pix::ShowImage;
  // Assigned only when standard output holds cells; otherwise print_cells keeps PixIo's default,
  // whereas show is set either way.
  if (console::StandardOutputHoldsCells()) io.print_cells = console::PrintCells;
  return pix::RunPix(args, io);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return console::RunProgram(argc, argv, Main); }
#else
int main(int argc, char** argv) { return console::RunProgram(argc, argv, Main); }
#endif
