// The printer on a POSIX system: a device or file, or a print command.
// Neither ever blocks the program: it waits for them while attending to the
// user, and a printer that takes nothing for the time-out is not ready.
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
#include "console/platform.h"
#include "console/posix/attention.h"
#include "console/posix/io.h"
#include "console/posix/process.h"

namespace console::platform {

namespace {

using Clock = std::chrono::steady_clock;
using posix::UniqueFd;

constexpr char kHint[] = "set TORVANEL_PRINTER";

// What a print command says on its standard output and error is kept, up
// to this much, instead of landing on the program's screen.
constexpr std::size_t kCaptureMax = 4096;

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
UniqueFd OpenPrinterPath(const std::string& path, bool create) {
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

// A device or a file, opened for appending on the first byte.
class DevicePrinter : public Printer {
 public:
  DevicePrinter(std::string path, bool create, std::chrono::milliseconds patience)
      : path_(std::move(path)), create_(create), patience_(patience) {}
  void Send(std::string_view bytes) override {
    if (!fd_) {
      // Without blocking: a FIFO without a reader fails at once, and a full
      // one or a stopped device is waited for, not hung on.
      fd_ = OpenPrinterPath(path_, create_);
      if (!fd_ && errno == ELOOP) {
        Fail("printer " + Shown(path_) + ": a symbolic link in the disk's directory, not followed (" + kHint +
             ")");
      }
      if (!fd_) GiveUp(errno);
      struct stat st;
      if (fstat(fd_.get(), &st) != 0) GiveUp(errno);
      if (S_ISDIR(st.st_mode)) GiveUp(EISDIR);
    }
    if (!WriteWaiting(fd_.get(), bytes, patience_, -1, [] {})) {
      if (errno == EAGAIN) {
        Abandon();
        Fail("printer " + Shown(path_) + ": not ready: it took nothing for " + Duration(patience_) + " (" +
             kHint + ")");
      }
      GiveUp(errno);
    }
  }
  void Finish() override {
    if (fd_.Close() != 0 && errno != EINTR) FailWithError("printer " + Shown(path_), errno, kHint);
  }
  void Abandon() override { fd_.reset(); }

 private:
  // A failed job is over: the failure is reported once, here, and the
  // Finish that follows has nothing left to do.
  [[noreturn]] void GiveUp(int error) {
    Abandon();
    FailWithError("printer " + Shown(path_), error, kHint);
  }

  std::string path_;
  bool create_;
  std::chrono::milliseconds patience_;
  UniqueFd fd_;
};

// "|command": the bytes of one job go to a command's standard input. The
// command runs in a process group of its own, its output is kept apart
// from the screen, and it must end within the time-out once its input is
// closed.
class PipePrinter : public Printer {
 public:
  PipePrinter(std::string command, std::chrono::milliseconds patience)
      : command_(std::move(command)), patience_(patience) {}
  ~PipePrinter() override { Abandon(); }
  void Send(std::string_view bytes) override {
    if (ended_early_) return;
    if (pid_ < 0) Start();
    if (WriteWaiting(input_.get(), bytes, patience_, output_.get(), [this] { Collect(); })) return;
    // A command that has stopped reading has ended or is about to: whether
    // it took the job is its exit status, whenever it stopped reading; the
    // rest of the job is not sent. Any other write failure fails the job.
    const int error = errno;
    if (error == EAGAIN) {
      Abandon();
      FailJob("not ready: it took nothing for " + Duration(patience_));
    }
    if (error != EPIPE) {
      Abandon();
      FailWithError("print command", error, kHint);
    }
    Close();
    ended_early_ = true;
  }
  void Finish() override {
    ended_early_ = false;
    if (pid_ >= 0) Close();
  }
  void Abandon() override {
    input_.reset();
    output_.reset();
    posix::EndProgramGroup(pid_, SIGTERM);
    pid_ = -1;
  }

 private:
  void Start() {
    UniqueFd in_read, out_write;
    if (!posix::MakePipe(in_read, input_) || !posix::MakePipe(output_, out_write)) {
      const int error = errno;
      Abandon();
      FailWithError("print command", error);
    }
    captured_.clear();
    pid_ = posix::StartProgram("/bin/sh", {"sh", "-c", command_},
                               {.stdin_fd = in_read.get(), .output_fd = out_write.get()});
    if (pid_ < 0) {
      const int error = errno;
      Abandon();
      FailWithError("print command: /bin/sh", error);
    }
    posix::SetStatusFlags(input_.get(), O_NONBLOCK, true);
    posix::SetStatusFlags(output_.get(), O_NONBLOCK, true);
  }

  // Reads what the command has said so far, keeping the first of it.
  void Collect() {
    if (output_ && !posix::ReadAvailable(output_.get(), captured_, kCaptureMax)) output_.reset();
  }

  // Closes the command's input once it has taken the job out of it, waits
  // for it to end, and for what it left running to end with it; fails
  // unless it succeeded. A command that does not end within the time-out
  // is ended.
  void Close() {
    AwaitTaken();
    input_.reset();
    const auto deadline = Clock::now() + patience_;
    for (;;) {
      if (posix::HasEnded(pid_)) break;
      if (Clock::now() >= deadline) {
        Abandon();
        FailJob("not ready: it had not ended " + Duration(patience_) + " after the job");
      }
      pollfd fds[1] = {{output_.get(), POLLIN, 0}};
      posix::AwaitOutside(fds, MillisecondsLeft(deadline));
      if (fds[0].revents != 0) Collect();
    }
    const int status = posix::EndRemains(std::exchange(pid_, -1));
    Collect();
    output_.reset();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (WIFSIGNALED(status)) {
      FailJob("killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
              ")");
    }
    FailJob("exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  }

  // Waits while the job's last bytes are still in the command's input: a
  // command that passes them on to a slow printer takes them slowly, and,
  // as while they are written, only a command that takes none of them for
  // the time-out is not ready.
  void AwaitTaken() {
    const auto queued = [this] {
      int n = 0;
      return ioctl(input_.get(), FIONREAD, &n) == 0 ? n : 0;
    };
    auto deadline = Clock::now() + patience_;
    for (int left = queued(); left > 0 && !posix::HasEnded(pid_);) {
      if (Clock::now() >= deadline) {
        Abandon();
        FailJob("not ready: it took nothing for " + Duration(patience_));
      }
      // The pipe says nothing of bytes taken: it is asked again after a
      // pause.
      pollfd fds[1] = {{output_.get(), POLLIN, 0}};
      posix::AwaitOutside(fds, std::min<int>(MillisecondsLeft(deadline), kRetryPause.count()));
      if (fds[0].revents != 0) Collect();
      const int now = queued();
      if (now < left) deadline = Clock::now() + patience_;
      left = now;
    }
  }

  // The job failed: what the command said comes with the failure. (The
  // command itself is not repeated: the setting may hold what is nobody
  // else's business.)
  [[noreturn]] void FailJob(const std::string& why) {
    Fail("print command: " + why + " (" + kHint + ")", Excerpt(captured_));
  }

  std::string command_;
  std::chrono::milliseconds patience_;
  UniqueFd input_;
  UniqueFd output_;
  pid_t pid_ = -1;
  bool ended_early_ = false;  // the command ended before the job did
  std::string captured_;      // what it said on its output and error
};

}  // namespace

std::unique_ptr<Printer> MakeConfiguredPrinter(std::chrono::milliseconds timeout) {
  const char* setting = std::getenv("TORVANEL_PRINTER");
  if (setting == nullptr || *setting == '\0') {
    return std::make_unique<DevicePrinter>("/dev/lp0", false, timeout);
  }
  if (setting[0] == '|') return std::make_unique<PipePrinter>(setting + 1, timeout);
  return std::make_unique<DevicePrinter>(setting, true, timeout);
}

}  // namespace console::platform
