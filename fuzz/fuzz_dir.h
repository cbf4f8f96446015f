// A scratch directory, made the current one for the whole fuzzing run and
// removed at its end, for targets that read files of the current directory.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline void EnterScratchDirectory() {
  static std::string dir;
  dir = (std::filesystem::temp_directory_path() / "torvanel-fuzz-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
}

}  // namespace fuzz
