// torvanel-pix check-disk: a disk read as the menu will read it, by the
// menu's own readers, and every problem said before the disk ships.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pix {

// Which form of the item commands is checked.
enum class CommandForms {
  kUsual,    // the system's own; on POSIX also Windows' where its commands are there
  kPosix,    // 1 to 6, as torvanel-command runs them
  kWindows,  // 1.BAT to 6.BAT (or .CMD, .EXE, .COM), as cmd.exe runs them
};

struct DiskFinding {
  bool error = false;  // the menu would fail on it; else it would only look wrong
  std::string line;    // the file, what is wrong and the fix, without a line end
};

struct DiskReport {
  std::vector<DiskFinding> findings;
  bool posix = false;    // the POSIX form was checked
  bool windows = false;  // the Windows form was checked
  int errors() const;
  int warnings() const;
};

struct DiskCheck {
  CommandForms forms = CommandForms::kUsual;
  // The disk's directory as the user gave it (empty: the current one): the
  // messages name its files inside it.
  std::string dir;
  // Whether the disk's file system lets programs run (POSIX: it is not
  // mounted noexec); when empty, the system is asked.
  std::function<bool()> programs_may_run;
};

// Checks the disk in the current directory.
DiskReport CheckDisk(const DiskCheck& check);

}  // namespace pix
