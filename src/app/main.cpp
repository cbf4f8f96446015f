// torvanel-menu: the start-up menu of a cover disk.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/run_menu.h"
#include "console/console.h"
#include "console/terminal.h"

namespace {

constexpr char kHelp[] =
    "Usage: torvanel-menu\n"
    "The start-up menu of a cover disk. Run it in the disk's directory, in a\n"
    "terminal of at least 80 x 25: it shows how to use the disk and the\n"
    "subscription offers, then the menu drawn from SCREEN.PIX. Keys 1 to 6 show\n"
    "an item's description (1.TXT to 6.TXT); Y extracts the item by running its\n"
    "command through the command interpreter named by COMSPEC. Q quits.\n"
    "\n"
    "Environment: COMSPEC (command interpreter), TORVANEL_PRINTER (printer:\n"
    "a path, or |command; default /dev/lp0), COLORTERM, SSH_CONNECTION.\n"
    "Exit status: 0 after Q or Ctrl+Break, 1 after an error, 2 when the\n"
    "terminal cannot be used.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("torvanel-menu " TORVANEL_VERSION "\n", stdout);
      return 0;
    }
    // Any other argument is ignored: the menu reads no command line.
  }

  std::string problem;
  if (!console::Terminal::Usable(&problem)) {
    std::fprintf(stderr, "torvanel-menu: %s\n", problem.c_str());
    return 2;
  }

  console::ProgramEnd end;
  {
    console::Terminal terminal;
    console::Attach(terminal);
    try {
      app::RunMenu();
    } catch (const console::ProgramEnd& e) {
      end = e;
    }
    terminal.Close(console::CurrentScreen());
    console::Detach();
  }
  // Why it failed, once the terminal is the user's again.
  if (!end.failure.what.empty()) {
    std::fprintf(stderr, "torvanel-menu: %s\n", end.failure.what.c_str());
    std::fputs(end.failure.details.c_str(), stderr);
  }
  if (end.signal != 0) {
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  return end.status;
}
