/*
 * Turns a command name into the path of a file to run, asking the file system afresh on each call
 * and keeping no state. FindCommand tries the current directory and then hands over to FindOnPath,
 * which calls FindIn for each non-empty PATH entry until one answers. FindIn and
 * FindBlockedByMount share one search, FirstSpelling, and differ in the test they pass to it.
 * FindProgram walks PATH by itself with the exact name, so letter case matters there.
 */
#include "tools/command_lookup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace command_lookup {

namespace {

// Folds A to Z alone, so the bytes of a multi-byte character must match exactly and the locale has
// no say.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    const auto lower = [](unsigned char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  // Directories usually carry execute bits too, hence the test for a regular file. stat follows
  // symbolic links, so a link to a program passes.
  return S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

namespace {

// The entries of `directory` named `name` in any letter case, as paths.
std::vector<std::string> Spellings(const std::string& directory, const std::string& name) {
  std::vector<std::string> paths;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  // A directory that cannot be listed counts as one without a match.
  if (listing == nullptr) return paths;
  while (const dirent* entry = readdir(listing)) {
    if (SameIgnoringCase(entry->d_name, name)) paths.push_back(JoinPath(directory, entry->d_name));
  }
  closedir(listing);
  return paths;
}

// The first in name order of the paths that pass `test`, the exact name
// before any other spelling.
template <typename Test>
std::optional<std::string> FirstSpelling(const std::string& directory, const std::string& name, Test test) {
  const std::string exact = JoinPath(directory, name);
  if (test(exact)) return exact;
  std::optional<std::string> best;
  for (const std::string& path : Spellings(directory, name)) {
    // Keeps the smallest path in byte order: for "foo", "FOO" wins over "Foo" because 'O' sorts
    // before 'o'.
    if (test(path) && (!best || path < *best)) best = path;
  }
  return best;
}

}  // namespace

std::optional<std::string> FindIn(const std::string& directory, const std::string& name) {
  return FirstSpelling(directory, name, IsExecutableFile);
}

bool ProgramsMayRun(const std::string& path) {
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) return true;
  return (info.f_flag & ST_NOEXEC) == 0;
}

std::optional<std::string> FindBlockedByMount(const std::string& directory, const std::string& name) {
  return FirstSpelling(directory, name, [](const std::string& path) {
    struct stat info {};
    // The mount is asked about last: a file without execute bits, or one that access lets run, is
    // ruled out before it.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0 &&
           access(path.c_str(), X_OK) != 0 && !ProgramsMayRun(path);
  });
}

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  }
  const char* set = std::getenv("PATH");
  std::string_view rest = set != nullptr ? set : "/bin:/usr/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    // An empty entry is the current directory.
    std::string directory(rest.substr(0, colon));
    if (directory.empty()) directory = ".";
    const std::string path = JoinPath(directory, name);
    if (IsExecutableFile(path)) return path;
    // Tested after the entry is searched, so a closing colon yields one more, empty entry: "/bin:"
    // searches "/bin" and then ".".
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* search = std::getenv("PATH");
  if (search == nullptr) return std::nullopt;
  std::string_view rest(search);
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string directory(rest.substr(0, colon));
    // An empty entry would mean the current directory, already searched.
    if (!directory.empty()) {
      if (auto found = FindIn(directory, name)) return found;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::optional<std::string> FindCommand(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  }
  // The slash in "./" stays in the result, so "./name" is taken as a path if it is looked up
  // again.
  if (auto here = FindIn("./", name)) return here;
  return FindOnPath(name);
}

}  // namespace command_lookup
