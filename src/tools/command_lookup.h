// How torvanel-command finds a command, as DOS finds one: the name in the
// current directory first, then in each directory of PATH, ignoring letter
// case. torvanel-pix check-disk asks the same questions of a disk.
#pragma once

#include <optional>
#include <string>

namespace command_lookup {

// A regular file that the user may execute.
bool IsExecutableFile(const std::string& path);

// The command of that name in one directory: the exact name first, then
// any spelling that differs only in letter case (the first in name order,
// so the choice does not depend on the order the directory lists them in).
std::optional<std::string> FindIn(const std::string& directory, const std::string& name);

// The command in the directories of PATH, in order.
std::optional<std::string> FindOnPath(const std::string& name);

// Where the command lives: the current directory, then PATH. A name with a
// slash in it is a path and is not looked up.
std::optional<std::string> FindCommand(const std::string& name);

}  // namespace command_lookup
