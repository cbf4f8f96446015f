// torvanel-pix: the screen image tool for disk authors, as a function of
// its arguments so that it can run in-process.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pix/ansi_art.h"

namespace pix {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;  // bad input, a file the menu cannot use
constexpr int kUsage = 2;   // bad arguments, no terminal to show on

struct PixIo {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // Whether `out` is a terminal (from-ansi will not write an image to one).
  bool out_is_terminal = false;
  // Paints the image in the terminal as the menu would and waits for a
  // key; returns the exit status. `name` is for messages.
  std::function<int(const Image& image, const std::string& name)> show;
  // When set, to-ansi prints the image with it instead of writing its
  // text: `out` is a console of cells, which shows no escape sequences
  // (Windows'). Throws console::Failure with the reason when it cannot.
  std::function<void(const Image& image)> print_cells;
};

// `args` are the arguments after the program's name.
int RunPix(const std::vector<std::string>& args, const PixIo& io);

}  // namespace pix
