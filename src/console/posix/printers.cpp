// The printer on a POSIX system: a device or file, and the pipe to a print
// command. Neither ever blocks the program: it waits for them while
// attending to the user, and a printer that takes nothing for the time-out
// is not ready.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "console/failure.h"
#include "console/port.h"
#include "console/posix/attention.h"
#include "console/posix/process.h"
#include "console/posix/system.h"

namespace console::platform {

namespace {

using Clock = std::chrono::steady_clock;
using posix::UniqueFd;

constexpr const char* kHint = kPrinterHint;

// A printer that said it was ready and then took nothing is asked again
// only after this long, so that a device without readiness reports is not
// asked in a tight loop.
constexpr std::chrono::milliseconds kRetryPause{20};

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Writes the bytes to a descriptor that does not block, waiting while it
// takes nothing and attending to the user meanwhile. Gives up with EAGAIN
// when no byte has been taken for `patience`; false with errno set when a
// write fails. `also` is one more descriptor to watch for input (-1:
// none), and `on_also` reads it.
template <typename OnAlso>
bool WriteWaiting(int fd, std::string_view bytes, std::chrono::milliseconds patience, int also,
                  OnAlso on_also) {
  auto deadline = Clock::now() + patience;
  bool said_ready = false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      deadline = Clock::now() + patience;
      said_ready = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      if (n == 0) errno = EIO;
      return false;
    }
    if (Clock::now() >= deadline) {
      errno = EAGAIN;
      return false;
    }
    // Ready, yet nothing taken: wait a little without asking it.
    const bool pause = said_ready;
    pollfd fds[2] = {{pause ? -1 : fd, POLLOUT, 0}, {also, POLLIN, 0}};
    const int timeout =
        pause ? std::min<int>(MillisecondsLeft(deadline), kRetryPause.count()) : MillisecondsLeft(deadline);
    posix::AwaitOutside(fds, timeout);
    said_ready = (fds[0].revents & POLLOUT) != 0;
    if (fds[1].revents != 0) on_also();
  }
  return true;
}

// Opens the printer's path for appending, without hanging on it. A
// relative path names a file of the disk's directory, which the disk's
// author controls: no symbolic link is followed there (as none is to
// create SCREEN.PIX), lest a link planted on the disk send the form to a
// file of the user's. An absolute path is the user's own choice and is
// followed as given: printer devices are often links.
UniqueFd OpenForAppending(const std::string& path, bool create) {
  const int flags = O_WRONLY | O_APPEND | (create ? O_CREAT : 0);
  if (path.empty() || path[0] == '/')
    return posix::OpenWithoutHanging(path, flags, /*keep_non_blocking=*/true);
  UniqueFd dir(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return dir;
  std::size_t from = 0;
  for (std::size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1) {
    const std::string part = path.substr(from, slash - from);
    if (part.empty()) continue;
    UniqueFd next(openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      // A link there is refused as a link is at the end: ELOOP.
      struct stat st;
      if (errno == ENOTDIR && fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode))
        errno = ELOOP;
      return next;
    }
    dir = std::move(next);
  }
  const std::string last = from < path.size() ? path.substr(from) : ".";
  return UniqueFd(
      openat(dir.get(), last.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
}

// A device or a file, opened for appending.
class FileDevice : public PrinterDevice {
 public:
  void Open(const std::string& path, bool create) override {
    path_ = path;
    // Without blocking: a FIFO without a reader fails at once, and a full
    // one or a stopped device is waited for, not hung on.
    fd_ = OpenForAppending(path_, create);
    if (!fd_ && errno == ELOOP) {
      Fail("printer " + Shown(path_) + ": a symbolic link in the disk's directory, not followed (" + kHint +
           ")");
    }
    if (!fd_) FailWithError("printer " + Shown(path_), errno, kHint);
    struct stat st;
    if (fstat(fd_.get(), &st) != 0) FailWithError("printer " + Shown(path_), errno, kHint);
    if (S_ISDIR(st.st_mode)) FailWithError("printer " + Shown(path_), EISDIR, kHint);
  }
  bool IsOpen() const override { return static_cast<bool>(fd_); }
  bool Write(std::string_view bytes, std::chrono::milliseconds patience) override {
    if (WriteWaiting(fd_.get(), bytes, patience, -1, [] {})) return true;
    if (errno == EAGAIN) return false;
    FailWithError("printer " + Shown(path_), errno, kHint);
  }
  void Close() override {
    if (fd_.Close() != 0 && errno != EINTR) FailWithError("printer " + Shown(path_), errno, kHint);
  }
  void Drop() override { fd_.reset(); }

 private:
  std::string path_;
  UniqueFd fd_;
};

// A print command run by /bin/sh -c, in a process group of its own.
class ShellPipe : public ChildPipe {
 public:
  ~ShellPipe() override { End(); }

  void Start(const std::string& command) override {
    UniqueFd in_read, out_write;
    if (!posix::MakePipe(in_read, input_) || !posix::MakePipe(output_, out_write)) {
      FailWithError("print command", errno);
    }
    captured_.clear();
    pid_ = posix::StartProgram("/bin/sh", {"sh", "-c", command},
                               {.stdin_fd = in_read.get(), .output_fd = out_write.get()});
    if (pid_ < 0) FailWithError("print command: /bin/sh", errno);
    posix::SetStatusFlags(input_.get(), O_NONBLOCK, true);
    posix::SetStatusFlags(output_.get(), O_NONBLOCK, true);
  }

  bool started() const override { return pid_ >= 0; }

  Sent Send(std::string_view bytes, std::chrono::milliseconds patience) override {
    if (WriteWaiting(input_.get(), bytes, patience, output_.get(), [this] { Collect(); })) return Sent::kAll;
    if (errno == EAGAIN) return Sent::kNotTaken;
    if (errno == EPIPE) return Sent::kClosed;
    FailWithError("print command", errno, kHint);
  }

  std::size_t Queued() const override {
    int n = 0;
    return input_ && ioctl(input_.get(), FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  void CloseInput() override { input_.reset(); }

  bool AwaitEnd(Clock::time_point deadline) override {
    while (!posix::HasEnded(pid_)) {
      if (Clock::now() >= deadline) return false;
      pollfd fds[1] = {{output_.get(), POLLIN, 0}};
      posix::AwaitOutside(fds, MillisecondsLeft(deadline));
      if (fds[0].revents != 0) Collect();
    }
    return true;
  }

  // What it left running ends with it.
  std::string Reap() override {
    const int status = posix::EndRemains(std::exchange(pid_, -1));
    Collect();
    output_.reset();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    if (WIFSIGNALED(status)) {
      return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
             ")";
    }
    return "exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }

  void End() override {
    input_.reset();
    output_.reset();
    posix::EndProgramGroup(pid_, SIGTERM);
    pid_ = -1;
  }

  const std::string& said() const override { return captured_; }

 private:
  // Reads what the command has said so far, keeping the first of it.
  void Collect() {
    if (output_ && !posix::ReadAvailable(output_.get(), captured_, kCaptureMax)) output_.reset();
  }

  UniqueFd input_;
  UniqueFd output_;
  pid_t pid_ = -1;
  std::string captured_;
};

}  // namespace

std::unique_ptr<PrinterDevice> MakePrinterDevice() { return std::make_unique<FileDevice>(); }

const char* DefaultPrinterPath() { return "/dev/lp0"; }

std::unique_ptr<ChildPipe> MakeChildPipe() { return std::make_unique<ShellPipe>(); }

}  // namespace console::platform
