/*
 * Wraps descriptor calls so that partial transfers and interruptions are dealt with in one place.
 * MakePipe and OpenWithoutHanging hand over descriptors owned by a UniqueFd, while the reading and
 * writing functions borrow a plain number and leave it open. Failures are told by the return
 * value, with the reason in errno.
 */
#include "console/posix/system.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace console::posix {

void UniqueFd::reset(int fd) {
  // Resetting to the descriptor already held must not close it, or fd_ would name a closed one.
  if (fd_ >= 0 && fd_ != fd) close(fd_);
  fd_ = fd;
}

int UniqueFd::Close() {
  if (fd_ < 0) return 0;
  // Emptied before close() runs, so that the destructor cannot close the same number a second
  // time.
  return close(std::exchange(fd_, -1));
}

bool MakePipe(UniqueFd& read_end, UniqueFd& write_end, bool non_blocking) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | (non_blocking ? O_NONBLOCK : 0)) != 0) return false;
  read_end.reset(ends[0]);
  write_end.reset(ends[1]);
  return true;
}

bool WriteAll(int fd, std::string_view bytes, std::size_t* written) {
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Made non-blocking by someone else who shares it: wait for room.
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      // A write that returns 0 sets no errno of its own.
      if (n == 0) errno = EIO;
      ok = false;
      break;
    }
  }
  if (written != nullptr) *written = done;
  return ok;
}

long ReadAll(int fd, char* into, std::size_t count, long long at) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        at < 0 ? read(fd, into + done, count - done)
               : pread(fd, into + done, count - done, static_cast<off_t>(at + static_cast<long long>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

bool ReadAvailable(int fd, std::string& out, std::size_t limit) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // The limit counts what `out` already holds: with limit 10 and 8 bytes there, a read of 5
      // adds 2 and drops 3.
      const std::size_t room = out.size() < limit ? limit - out.size() : 0;
      out.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

UniqueFd OpenWithoutHanging(const std::string& path, int flags, bool keep_non_blocking, int mode) {
  UniqueFd fd(open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (fd && !keep_non_blocking && !SetStatusFlags(fd.get(), O_NONBLOCK, false)) {
    // The close inside reset() may overwrite errno, and the caller needs the one from fcntl.
    const int error = errno;
    fd.reset();
    errno = error;
  }
  return fd;
}

bool SetStatusFlags(int fd, int flags, bool on) {
  const int now = fcntl(fd, F_GETFL);
  if (now < 0) return false;
  const int wanted = on ? (now | flags) : (now & ~flags);
  return wanted == now || fcntl(fd, F_SETFL, wanted) == 0;
}

}  // namespace console::posix
