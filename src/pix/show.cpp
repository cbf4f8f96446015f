#include "pix/show.h"

#include <csignal>
#include <cstdio>

#include "console/console.h"
#include "console/terminal.h"
#include "pix/cli.h"

namespace pix {

namespace {

// Cell by cell, row by row, with the colours decoded as the menu decodes
// them: the blink bit becomes foreground + 16, the background keeps bits 4-6.
void PaintImage(const Image& image) {
  for (int r = 1; r <= console::Screen::kRows; ++r) {
    console::MoveCursor(r, 1);
    for (int c = 1; c <= console::Screen::kColumns; ++c) {
      const int a = console::AttrAt(image, r, c);
      console::SetColours(a % 16 + (a > 127 ? 16 : 0), (a / 16) & 7);
      console::WriteText(console::CharText(console::CharAt(image, r, c)));
    }
  }
}

}  // namespace

int ShowImage(const Image& image, const std::string& name) {
  std::string problem;
  if (!console::Terminal::Usable(&problem)) {
    std::fprintf(stderr, "torvanel-pix: cannot show %s: %s\n", name.c_str(), problem.c_str());
    return kUsage;
  }
  console::ProgramEnd end;
  bool failed = false;
  try {
    console::Terminal terminal;
    console::Attach(terminal);
    try {
      PaintImage(image);
      while (!console::KeyWaiting()) {
      }
      console::ReadKey();
      console::SetColours(7, 0);
      console::ClearScreen();
    } catch (const console::ProgramEnd& e) {
      end = e;  // Ctrl+Break: the picture stays
    } catch (const console::Failure&) {
      failed = true;
    }
    terminal.Close(console::CurrentScreen());
    console::Detach();
  } catch (const console::Failure&) {
    failed = true;  // the terminal could not be taken
  }
  if (end.signal != 0) {
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  if (failed) {
    std::fprintf(stderr, "torvanel-pix: the terminal failed while showing %s\n", name.c_str());
    return kFailed;
  }
  return end.status;
}

}  // namespace pix
