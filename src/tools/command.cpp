// torvanel-command: a small command interpreter for the menu's extraction
// commands, for systems that have no DOS command interpreter of their own.
//
//   torvanel-command /C LINE
//
// The first word of LINE names the command, and the rest after the one space
// that follows it is the command tail, handed to the command as a single
// argument with its spaces, as a PC program gets its tail. The name is looked
// up as DOS looks up commands: in the current directory first, then in each
// directory of PATH, ignoring letter case; a command of the current
// directory whose file system does not let programs run is named as such. The command is started directly
// (no shell), inherits the terminal and the environment, and its exit status
// becomes ours.
#include <errno.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/program.h"
#include "tools/command_lookup.h"

namespace {

constexpr char kProgram[] = "torvanel-command";

constexpr int kNotFoundStatus = 1;
constexpr int kCannotRunStatus = 126;

constexpr char kHelp[] =
    "Usage: torvanel-command /C COMMAND-LINE\n"
    "  or:  torvanel-command --help | --version\n"
    "Runs one command line as the DOS command interpreter would: the first word\n"
    "names the command, looked up in the current directory and then in PATH,\n"
    "in any letter case; the rest of the line after one space is passed to it\n"
    "as a single argument. /c is taken as /C.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Environment: PATH, the directories searched after the current one.\n"
    "\n"
    "Exit status: the command's own (128 + signal when a signal ended it); 0 for\n"
    "an empty line; 1 when the command is not found, or this text could not be\n"
    "written; 2 on wrong usage; 126 when the command could not be started.\n";

// Starts the command and waits for it; returns its exit status.
int Run(const std::string& path, const std::string& name, const std::optional<std::string>& tail) {
  std::vector<std::string> args{path};
  if (tail) args.push_back(*tail);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Like a shell waiting for a foreground job: Ctrl+C and Ctrl+\ are meant
  // for the command, and we stay to report how it ended.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  const pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    execv(path.c_str(), argv.data());
    const int error = errno;
    std::fprintf(stderr, "Cannot run %s: %s\n", name.c_str(), std::strerror(error));
    _exit(kCannotRunStatus);
  }
  if (pid < 0) {
    const int error = errno;
    std::fprintf(stderr, "Cannot run %s: %s\n", name.c_str(), std::strerror(error));
    return kCannotRunStatus;
  }

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      status = kCannotRunStatus << 8;
      break;
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kCannotRunStatus;
}

}  // namespace

int main(int argc, char** argv) {
  // Options only in place of /C: what follows /C is the command line, whatever
  // it looks like.
  if (argc < 2) return cli::Refuse(stderr, kProgram, "missing /C COMMAND-LINE");
  const std::string first = argv[1];
  if (first == "--help") return cli::Print(kHelp, kProgram);
  if (first == "--version") return cli::Print(cli::VersionNotice(kProgram), kProgram);
  if (first != "/C" && first != "/c") {
    if (first.size() > 1 && first[0] == '-')
      return cli::Refuse(stderr, kProgram, "unknown option " + cli::Quoted(first));
    return cli::Refuse(stderr, kProgram, "expected /C, not " + cli::Quoted(first));
  }
  if (argc < 3) return cli::Refuse(stderr, kProgram, "/C needs a command line");
  if (argc > 3) {
    return cli::Refuse(stderr, kProgram,
                       "extra operand " + cli::Quoted(argv[3]) + "; give the command line as one argument");
  }

  // Blanks before the command name are skipped, as DOS does; an empty line
  // runs nothing.
  std::string_view line(argv[2]);
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  line.remove_prefix(start);

  const std::size_t space = line.find(' ');
  const std::string name(line.substr(0, space));
  std::optional<std::string> tail;
  if (space != std::string_view::npos && space + 1 < line.size()) {
    tail = std::string(line.substr(space + 1));
  }

  const std::optional<std::string> path = command_lookup::FindCommand(name);
  if (!path) {
    // A command that is there but may not run where it is (a file system
    // mounted noexec) is told as such, not as a missing one.
    if (name.find('/') == std::string::npos && command_lookup::FindBlockedByMount("./", name)) {
      std::fprintf(stderr, "Cannot run %s: %s\n", name.c_str(), command_lookup::kMountForbids);
      return kCannotRunStatus;
    }
    std::fputs("Bad command or file name\n", stderr);
    return kNotFoundStatus;
  }
  return Run(*path, name, tail);
}
