// torvanel-menu: the start-up menu of a cover disk.
#include <string>
#include <vector>

#include "app/run_menu.h"
#include "cli/program.h"
#include "console/console.h"
#include "console/program.h"

namespace {

// Turns the command line into a run of the menu or an early exit status. ReadArguments settles the
// options first, and a result marked `done` ends Main with its status before any directory or
// console is touched. Otherwise Main moves to the disk's directory if one was given, and only then
// starts app::RunMenu on the console: the menu opens SCREEN.PIX by its bare name, so the current
// directory must be right by then. Refusals and a directory that cannot be used both end with
// cli::kUsage.
constexpr char kProgram[] = "torvanel-menu";

#ifdef _WIN32
// Each port has its own help text, so a change to the options, keys or exit statuses has to be
// made in both. Statuses 1 and 2 here match cli::kWriteError and cli::kUsage.
constexpr char kHelp[] =
    "Usage: torvanel-menu [OPTION]... [DIR]\n"
    "The start-up menu of a cover disk, in a console window of at least 80 x 25.\n"
    "DIR is the disk's directory (by default the current one): the menu reads,\n"
    "creates and runs everything there, as if started in it. It shows how to use\n"
    "the disk and the subscription offers, then the menu painted from SCREEN.PIX;\n"
    "an item's description is 1.TXT to 6.TXT, and Y extracts it by running its\n"
    "command 1 to 6 through the command interpreter named by COMSPEC.\n"
    "\n"
    "      --help, /?  display this help and exit\n"
    "      --version   output version information and exit\n"
    "\n"
    "Keys: P print form, M menu, 1-6 item, Y extract, N back, Q quit,\n"
    "      Ctrl+Break break\n"
    "\n"
    "Environment:\n"
    "  COMSPEC           the command interpreter that runs the extraction commands\n"
    "                    (cmd.exe, which expands %NAME% in a destination typed)\n"
    "  TORVANEL_PRINTER  where the order form is printed: a device such as LPT1 or a\n"
    "                    \\\\server\\printer share, a file, or |COMMAND for a command's\n"
    "                    standard input (default PRN)\n"
    "\n"
    "Exit status:\n"
    "  0  after Q or Ctrl+Break\n"
    "  1  after the error screen, or when this text could not be written\n"
    "  2  a refused argument, a DIR that cannot be used, or no usable console\n";
#else
constexpr char kHelp[] =
    "Usage: torvanel-menu [OPTION]... [DIR]\n"
    "The start-up menu of a cover disk, in a terminal of at least 80 x 25. DIR is\n"
    "the disk's directory (by default the current one): the menu reads, creates and\n"
    "runs everything there, as if started in it. It shows how to use the disk and\n"
    "the subscription offers, then the menu painted from SCREEN.PIX; an item's\n"
    "description is 1.TXT to 6.TXT, and Y extracts it by running its command 1 to 6\n"
    "through the command interpreter named by COMSPEC.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Keys: P print form, M menu, 1-6 item, Y extract, N back, Q quit, Ctrl+\\ break\n"
    "\n"
    "Environment:\n"
    "  COMSPEC           the command interpreter that runs the extraction commands\n"
    "  TORVANEL_PRINTER  where the order form is printed: a file, or |COMMAND for a\n"
    "                    command's standard input (default /dev/lp0)\n"
    "  TORVANEL_COLOURS  16 or 24bit: the colours drawn in, whatever the terminal\n"
    "                    says (by default chosen from TERM's description, COLORTERM\n"
    "                    and the multiplexer the menu runs in)\n"
    "  COLORTERM         truecolor or 24bit: the exact VGA colours (not in screen)\n"
    "  SSH_CONNECTION    when set, more time is allowed between the bytes of a key\n"
    "  TERM              the terminal's description (its colours, keypad and keys);\n"
    "                    dumb is refused: the menu must place the cursor\n"
    "\n"
    "Exit status:\n"
    "  0  after Q or Ctrl+\\ (Ctrl+Break)\n"
    "  1  after the error screen, or when this text could not be written\n"
    "  2  a refused argument, a DIR that cannot be used, or no usable terminal\n";
#endif

// The command line, read before anything else: `done` with a status when
// the program has nothing more to do (--help, --version, a refusal).
struct Arguments {
  bool done = false;
  // Holds a meaningful exit status only when `done` is set; Main ignores it otherwise.
  int status = 0;
  // Kept apart from `dir` because an empty argument is still an operand: it goes to
  // ChangeDirectory as given, and is not taken for a missing DIR.
  bool has_dir = false;
  std::string dir;
};

Arguments ReadArguments(const std::vector<std::string>& args) {
  Arguments result;
  // Sets both fields together and returns a copy of `result`, so each early exit below is a single
  // return.
  const auto finish = [&result](int status) {
    result.done = true;
    result.status = status;
    return result;
  };
  // Options first, wherever they stand, as GNU tools take them; "--" ends
  // them.
  std::vector<std::string> operands;
  // Once set, even "--help" is an operand: `-- --help` names a directory called "--help".
  bool options_end = false;
  for (const std::string& a : args) {
    // The size test comes before a[0], so an empty argument is never indexed; it also makes a lone
    // "-" an operand.
    if (options_end || a.size() < 2 || a[0] != '-') {
      operands.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "--help") {
      // The first option that ends the run wins: "--help --bad" prints the help, "--bad --help" is
      // refused. The status is 0, or kWriteError if the text could not be written.
      return finish(cli::Print(kHelp, kProgram));
    } else if (a == "--version") {
      return finish(cli::Print(cli::VersionNotice(kProgram), kProgram));
    } else {
      return finish(cli::Refuse(stderr, kProgram, "unknown option " + cli::Quoted(a)));
    }
  }
  // Operands are counted only after the loop, so "A B --help" still prints the help. With "A B C"
  // the message names B, the first one too many.
  if (operands.size() > 1) {
    return finish(cli::Refuse(stderr, kProgram, "extra operand " + cli::Quoted(operands[1])));
  }
  if (!operands.empty()) {
    result.has_dir = true;
    result.dir = operands[0];
  }
  return result;
}

// Makes DIR the current directory, so that the disk's files, the files the
// menu creates and the commands it runs are all found there, and the
// commands start in it.
bool EnterDiskDirectory(const std::string& dir) {
  // A Failure is caught here because RunMenu's own handlers are not yet in force; the reason goes
  // to standard error as plain text.
  try {
    console::ChangeDirectory(dir);
    return true;
  } catch (const console::Failure& failure) {
    cli::Say(stderr, std::string(kProgram) + ": cannot use " + cli::Quoted(dir) +
                         " as the disk's directory: " + failure.what);
    return false;
  }
}

int Main(const std::vector<std::string>& args) {
  const Arguments arguments = ReadArguments(args);
  if (arguments.done) return arguments.status;
  if (arguments.has_dir && !EnterDiskDirectory(arguments.dir)) return cli::kUsage;

  // RunMenu never returns normally but ends by throwing ProgramEnd, so the status can only come
  // back as RunOnConsole's result.
  return console::RunOnConsole(kProgram, {}, app::RunMenu);
}

}  // namespace

#ifdef _WIN32
// Windows hands over the arguments as wide characters, while Main takes std::string on both ports.
int wmain(int argc, wchar_t** argv) { return console::RunProgram(argc, argv, Main); }
#else
int main(int argc, char** argv) { return console::RunProgram(argc, argv, Main); }
#endif
