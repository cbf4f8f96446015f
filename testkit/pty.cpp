/*
 * Opens a pseudo-terminal pair, runs a program on the slave side and collects what arrives at the
 * master. Start gives the slave descriptor away, so the line speed and modes have to be dealt with
 * before it. The reading methods all come down to ReadAvailable, which appends to out_ and logs
 * the arrival. It also sets eof_, which ends the waiting loops. Finish drains the output before it
 * reaps the child, and reaped_ then tells the destructor that nothing is left to kill.
 */
#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace testkit {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw Failure(what + ": " + std::strerror(errno)); }

void SetFlag(int fd, int get, int set, int flag) {
  // The old flags are read first so that setting one keeps the others.
  const int flags = fcntl(fd, get);
  if (flags < 0 || fcntl(fd, set, flags | flag) < 0) Fail("fcntl");
}

}  // namespace

Pty::Pty(int rows, int columns) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) Fail("posix_openpt");
  SetFlag(master_, F_GETFD, F_SETFD, FD_CLOEXEC);
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("grantpt");
  const char* name = ptsname(master_);
  if (name == nullptr) Fail("ptsname");
  // O_NOCTTY keeps the terminal from becoming the caller's own controlling one. The program gets
  // the slave as descriptors 0 to 2 through dup2, whose copies do not inherit close-on-exec.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) Fail(std::string("open ") + name);
  // ReadAvailable reads until nothing is left, which would block on a blocking descriptor.
  SetFlag(master_, F_GETFL, F_SETFL, O_NONBLOCK);
  Resize(rows, columns);
  start_ = last_byte_ = Clock::now();
}

Pty::~Pty() {
  // The test of pid_ matters: kill with -1 would signal every process the user may signal.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void Pty::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& dir, bool raw) {
  if (slave_ < 0 || argv.empty()) throw Failure("no terminal or no program to start");
  // The pointers refer to the caller's strings. They are gathered before the fork, so the child
  // has nothing to allocate.
  std::vector<char*> args, vars;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) vars.push_back(const_cast<char*>(e.c_str()));
  vars.push_back(nullptr);
  if (raw) {
    // Set before the fork, so the program finds raw modes from its start.
    termios modes = Modes();
    cfmakeraw(&modes);
    if (tcsetattr(slave_, TCSANOW, &modes) != 0) Fail("tcsetattr");
  }
  start_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // Its own session, with the terminal as its controlling one.
    if (setsid() < 0 || ioctl(slave_, TIOCSCTTY, 0) < 0) _exit(126);
    for (int fd = 0; fd <= 2; ++fd) {
      if (dup2(slave_, fd) < 0) _exit(126);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), vars.data());
    // 127 tells a failed exec from the 126 of a failed setup. _exit leaves the parent's exit
    // handlers and unwritten stdio buffers alone.
    _exit(127);
  }
  close(slave_);
  slave_ = -1;
  last_byte_ = start_;
}

void Pty::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
}

Pty::Clock::time_point Pty::Type(std::string_view bytes) {
  // Taken before the write, so an answer cannot be timed earlier than the keys that caused it.
  const auto now = Clock::now();
  const ssize_t n = write(master_, bytes.data(), bytes.size());
  if (n < 0) Fail("cannot write to the pseudo-terminal");
  if (n != static_cast<ssize_t>(bytes.size())) throw Failure("the pseudo-terminal took only part of a write");
  return now;
}

void Pty::HangUp() {
  close(master_);
  // Keeps the destructor from closing a descriptor number that may be in use again.
  master_ = -1;
}

void Pty::SetSpeed(speed_t speed) {
  termios modes = Modes();
  if (cfsetispeed(&modes, speed) != 0 || cfsetospeed(&modes, speed) != 0 ||
      tcsetattr(slave_, TCSANOW, &modes) != 0)
    Fail("cannot set the line speed");
}

termios Pty::Modes() const {
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) Fail("tcgetattr");
  return modes;
}

std::size_t Pty::Read(int ms, bool until_byte) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  std::size_t total = 0;
  while (!eof_) {
    // Rounded up: with 0.4 ms left, rounding down would make poll return at once and the loop
    // spin.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{master_, POLLIN, 0};
    // A hangup wakes poll too; the read that follows then sets eof_.
    if (poll(&p, 1, static_cast<int>(std::max<long>(0, left))) > 0) {
      total += ReadAvailable();
      if (until_byte && total > 0) break;
      continue;
    }
    if (Clock::now() >= deadline) break;
  }
  return total;
}

bool Pty::ReadAnswer(int quiet_ms, int limit_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  // Output read before this call does not count as the answer.
  const std::size_t before = out_.size();
  while (out_.size() == before && !eof_) {
    if (Clock::now() > deadline) return false;
    Read(100, true);
  }
  // Each Read here waits out quiet_ms, so the loop ends at the first such span without a byte.
  while (!eof_ && Read(quiet_ms) > 0) {
    if (Clock::now() > deadline) return false;
  }
  return out_.size() > before;
}

bool Pty::ReadUntil(std::string_view text, std::size_t from, int quiet_ms, int limit_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  // Searched again from the same offset, so a text split between two reads is still found.
  while (out_.find(text, from) == std::string::npos) {
    if (eof_ || Clock::now() > deadline) return false;
    Read(100, true);
  }
  while (!eof_ && Read(quiet_ms) > 0) {
  }
  return true;
}

std::string Pty::Output(int quiet_ms) {
  while (!eof_ && Read(quiet_ms) > 0) {
  }
  std::string text = out_.substr(taken_);
  taken_ = out_.size();
  return text;
}

Pty::Ending Pty::Finish(int limit_ms) {
  // Draining comes before the wait because a program can block on a full terminal and not get to
  // its exit.
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  while (!eof_ && Clock::now() < deadline) Read(100);
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, 0, &usage) != pid_) Fail("wait4");
  reaped_ = true;
  return {status, usage.ru_maxrss};
}

std::size_t Pty::ReadAvailable() {
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      out_.append(buffer, static_cast<std::size_t>(n));
      last_byte_ = Clock::now();
      // Reads of 5 and then 3 bytes log the ends 5 and 8.
      arrivals_.push_back({out_.size(), last_byte_});
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    eof_ = true;  // EIO: the terminal's last holder has gone
    break;
  }
  return total;
}

}  // namespace testkit
