// The system calls the POSIX side makes again and again, each in one place:
// a descriptor that closes itself, writing and reading it whole, opening a
// path without ever hanging on it, and setting its flags. Failures carry
// errno, so that what is reported says why.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace console::posix {

// A file descriptor, closed when it goes; -1 when it holds none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  // Closes what it holds and takes `fd`.
  void reset(int fd = -1);
  // Closes what it holds; the result of close(), 0 when it held nothing.
  int Close();

 private:
  int fd_ = -1;
};

// A pipe's two ends, close-on-exec; false with errno set when it cannot be
// made.
bool MakePipe(UniqueFd& read_end, UniqueFd& write_end, bool non_blocking = false);

// Writes every byte, through partial writes and interruptions (and waiting
// for room, should someone who shares the descriptor have made it not
// block). False with errno set when a write fails (EIO for
// a write that takes nothing); `written`, when given, says how many went.
bool WriteAll(int fd, std::string_view bytes, std::size_t* written = nullptr);

// Reads up to `count` bytes into `into`, through short reads and
// interruptions, from the current position or, when `at` is not negative,
// from that offset. Returns how many came (fewer at the end), or -1 with
// errno set.
long ReadAll(int fd, char* into, std::size_t count, long long at = -1);

// Reads what is there without waiting, on a descriptor that does not block,
// appending at most `limit` bytes to `out` (the rest is read and dropped).
// True while the other end may still write; false at its end or on an
// error other than "nothing now".
bool ReadAvailable(int fd, std::string& out, std::size_t limit);

// Opens `path` without ever hanging on it (a FIFO without a writer, a
// device that waits), not as the controlling terminal, close-on-exec; the
// descriptor keeps O_NONBLOCK when `keep_non_blocking`, and loses it
// otherwise. `flags` are open()'s access and creation flags. Returns an
// empty UniqueFd with errno set when it cannot be opened.
UniqueFd OpenWithoutHanging(const std::string& path, int flags, bool keep_non_blocking, int mode = 0666);

// Sets (or clears) status flags such as O_NONBLOCK; false with errno set
// when fcntl fails.
bool SetStatusFlags(int fd, int flags, bool on);

}  // namespace console::posix
