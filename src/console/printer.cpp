#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/process.h"

namespace console {

namespace {

// Writes all the bytes; false (with errno set) when a write fails.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A device or a file, opened for appending on the first byte.
class DevicePrinter : public Printer {
 public:
  DevicePrinter(std::string path, bool create) : path_(std::move(path)), create_(create) {}
  ~DevicePrinter() override {
    if (fd_ >= 0) close(fd_);
  }
  void Send(std::string_view bytes) override {
    if (fd_ < 0) {
      // O_NONBLOCK only for the open: a FIFO without a reader fails at once.
      const int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK |
                        (create_ ? O_CREAT : 0);
      fd_ = open(path_.c_str(), flags, 0666);
      if (fd_ < 0) Fail();
      struct stat st;
      if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) Abandon();
      fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    if (!WriteAll(fd_, bytes)) Abandon();
  }
  void Finish() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) Fail();
  }

 private:
  // A failed job is over: the failure is reported once, here, and the
  // Finish that follows has nothing left to do.
  [[noreturn]] void Abandon() {
    close(fd_);
    fd_ = -1;
    Fail();
  }

  std::string path_;
  bool create_;
  int fd_ = -1;
};

// "|command": the bytes of one job go to a command's standard input.
class PipePrinter : public Printer {
 public:
  explicit PipePrinter(std::string command) : command_(std::move(command)) {}
  ~PipePrinter() override {
    if (fd_ >= 0) {
      close(fd_);
      WaitProgram(pid_);
    }
  }
  void Send(std::string_view bytes) override {
    if (ended_early_) return;
    if (fd_ < 0) {
      // A command that stops reading makes writes fail, not kill us.
      signal(SIGPIPE, SIG_IGN);
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) Fail();
      pid_ = StartProgram("/bin/sh", {"sh", "-c", command_}, ends[0]);
      close(ends[0]);
      if (pid_ < 0) {
        close(ends[1]);
        Fail();
      }
      fd_ = ends[1];
    }
    if (WriteAll(fd_, bytes)) return;
    // A command that has stopped reading has ended or is about to: whether
    // it took the job is its exit status, whenever it stopped reading; the
    // rest of the job is not sent. Any other write failure fails the job.
    const bool stopped_reading = errno == EPIPE;
    if (!Close() || !stopped_reading) Fail();
    ended_early_ = true;
  }
  void Finish() override {
    ended_early_ = false;
    if (fd_ >= 0 && !Close()) Fail();
  }

 private:
  // Closes the pipe and waits for the command; true when it succeeded.
  bool Close() {
    close(fd_);
    fd_ = -1;
    const int status = WaitProgram(pid_);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string command_;
  int fd_ = -1;
  pid_t pid_ = -1;
  bool ended_early_ = false;  // the command ended before the job did
};

}  // namespace

std::unique_ptr<Printer> MakeConfiguredPrinter() {
  const char* setting = std::getenv("TORVANEL_PRINTER");
  if (setting == nullptr || *setting == '\0') {
    return std::make_unique<DevicePrinter>("/dev/lp0", false);
  }
  if (setting[0] == '|') return std::make_unique<PipePrinter>(setting + 1);
  return std::make_unique<DevicePrinter>(setting, true);
}

}  // namespace console
