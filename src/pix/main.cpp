// torvanel-pix: makes, checks and shows SCREEN.PIX for disk authors.
#include <string>
#include <vector>

#include "console/plain_file.h"
#include "pix/cli.h"
#include "pix/show.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  pix::PixIo io;
  io.out_is_terminal = console::StandardOutputIsTerminal();
  // A screen image goes out byte for byte.
  console::BinaryStandardOutput();
  io.show = pix::ShowImage;
  return pix::RunPix(args, io);
}
