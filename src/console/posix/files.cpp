// Files of the disk's directory on a POSIX system: DOS names found whatever
// their letter case, regular files only, never a hang on opening.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.h"
#include "console/port.h"
#include "console/posix/system.h"

namespace console::platform {

namespace {

bool EqualIgnoringCase(std::string_view a, const char* b) {
  const std::size_t n = std::strlen(b);
  return n == a.size() && strncasecmp(a.data(), b, n) == 0;
}

// The entry of the current directory that matches a DOS file name: the
// exact name when it exists, otherwise the first entry (in byte order)
// equal to it apart from letter case.
std::optional<std::string> MatchDosName(std::string_view name) {
  std::string exact(name);
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  std::string found;
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir)) {
      if (EqualIgnoringCase(name, entry->d_name) && (found.empty() || found > entry->d_name)) {
        found = entry->d_name;
      }
    }
    closedir(dir);
  }
  if (found.empty()) return std::nullopt;
  return found;
}

// The name to open for a DOS file name: the entry that matches it, or the
// name itself.
std::string ResolveDosName(std::string_view name) { return MatchDosName(name).value_or(std::string(name)); }

class PosixFile : public File {
 public:
  PosixFile(posix::UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = read(fd_.get(), buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) FailWithError(name_, errno);
    }
  }
  const std::string& name() const override { return name_; }

 private:
  posix::UniqueFd fd_;
  std::string name_;
};

}  // namespace

std::optional<std::string> FindDosFile(std::string_view name) { return MatchDosName(name); }

std::unique_ptr<File> OpenDosFile(std::string_view name, bool create_missing) {
  const std::string path = ResolveDosName(name);
  struct stat st;
  if (create_missing && lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    // A missing file is created empty, never through a symbolic link.
    posix::UniqueFd created(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    if (!created) FailWithError(path + " (missing, and cannot be made)", errno);
  }
  // A FIFO or a device is opened without waiting for it, and refused.
  posix::UniqueFd fd = posix::OpenWithoutHanging(path, O_RDONLY, /*keep_non_blocking=*/true);
  if (!fd) FailWithError(path, errno);
  if (fstat(fd.get(), &st) != 0) FailWithError(path, errno);
  if (!S_ISREG(st.st_mode))
    Fail(path + (S_ISDIR(st.st_mode) ? ": a directory, not a file" : ": not a regular file"));
  return std::make_unique<PosixFile>(std::move(fd), path);
}

}  // namespace console::platform
