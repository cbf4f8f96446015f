/*
 * Reads and writes files by path through POSIX descriptors. A system call that fails for good ends
 * in Fail with the errno text alone, so the message does not name the path. A PlainFile gets its
 * descriptor in the constructor, and its reads and Status all work on that one descriptor.
 */
#include "console/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.h"
#include "console/posix/system.h"

namespace console {

namespace {

FileStatus StatusFrom(const struct stat& st) {
  FileStatus status;
  status.kind = S_ISREG(st.st_mode)   ? FileStatus::Kind::kRegular
                : S_ISDIR(st.st_mode) ? FileStatus::Kind::kDirectory
                                      : FileStatus::Kind::kOther;
  status.size = static_cast<unsigned long long>(st.st_size);
  return status;
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link reports its target's kind and size, and a dangling link
  // counts as absent (ENOENT).
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(std::strerror(errno));
  }
  return StatusFrom(st);
}

struct PlainFile::Impl {
  posix::UniqueFd fd;
};

PlainFile::PlainFile(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->fd = posix::OpenWithoutHanging(path, O_RDONLY, /*keep_non_blocking=*/false);
  if (!impl_->fd) Fail(std::strerror(errno));
}

PlainFile::~PlainFile() = default;

FileStatus PlainFile::Status() const {
  struct stat st {};
  if (::fstat(impl_->fd.get(), &st) != 0) Fail(std::strerror(errno));
  return StatusFrom(st);
}

std::size_t PlainFile::Read(char* into, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(impl_->fd.get(), into, count);
    // Zero is returned as it is: the end of the file, or a `count` of 0. Fewer bytes than `count`
    // is no error.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) Fail(std::strerror(errno));
  }
}

std::size_t PlainFile::ReadFull(char* into, std::size_t count) {
  const long n = posix::ReadAll(impl_->fd.get(), into, count);
  // Checked before the cast, which would turn -1 into a huge size.
  if (n < 0) Fail(std::strerror(errno));
  return static_cast<std::size_t>(n);
}

std::size_t PlainFile::ReadAt(char* into, std::size_t count, unsigned long long offset) {
  const long n = posix::ReadAll(impl_->fd.get(), into, count, static_cast<long long>(offset));
  if (n < 0) Fail(std::strerror(errno));
  return static_cast<std::size_t>(n);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  posix::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) Fail(std::strerror(errno));
  const bool written = posix::WriteAll(fd.get(), bytes);
  const int saved = errno;
  // Close comes first in the test so that it runs even after a failed write. It may change errno,
  // hence `saved`: a write failing with ENOSPC is still reported as that.
  if (fd.Close() != 0 || !written) Fail(std::strerror(written ? errno : saved));
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace console
