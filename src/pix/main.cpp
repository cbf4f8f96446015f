// torvanel-pix: makes, checks and shows SCREEN.PIX for disk authors.
#include <unistd.h>

#include <string>
#include <vector>

#include "pix/cli.h"
#include "pix/show.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  pix::PixIo io;
  io.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  io.show = pix::ShowImage;
  return pix::RunPix(args, io);
}
