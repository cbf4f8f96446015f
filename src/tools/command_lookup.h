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

// What torvanel-command says, after "Cannot run NAME: ", of a command
// that FindBlockedByMount finds.
constexpr char kMountForbids[] = "its file system does not let programs run (it is mounted noexec)";

// Whether the file system that holds `path` lets programs run from it (it
// is not mounted noexec). True when the system cannot say.
bool ProgramsMayRun(const std::string& path);

// A file of that name in one directory (in any letter case, as FindIn
// looks) that has an execute bit but cannot run because its file system
// does not let programs run: what FindIn passes by for that reason alone.
std::optional<std::string> FindBlockedByMount(const std::string& directory, const std::string& name);

// A program as the system's exec with a search finds it (what env(1) runs
// for `#!/usr/bin/env NAME`): a path when the name has a slash in it,
// otherwise the exact name in the directories of PATH (the system's default
// path when PATH is not set).
std::optional<std::string> FindProgram(const std::string& name);

}  // namespace command_lookup
