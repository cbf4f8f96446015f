#include "console/posix/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "console/posix/attention.h"
#include "console/posix/io.h"
#include "console/posix/signal_relay.h"

namespace console::posix {

namespace {

// How long an ended group has to go by itself before it is killed.
constexpr std::chrono::milliseconds kEndGrace{1000};

}  // namespace

void GiveTerminal(int terminal_fd, pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(terminal_fd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

pid_t StartProgram(const std::string& path, const std::vector<std::string>& args, const ChildSetup& setup) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it.
  UniqueFd report_read, report_write;
  if (!MakePipe(report_read, report_write)) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setpgid(0, 0);
    if (setup.terminal_fd >= 0) GiveTerminal(setup.terminal_fd, getpid());
    SignalRelay::ResetForChild();
    if (setup.stdin_fd >= 0 && dup2(setup.stdin_fd, 0) < 0) _exit(127);
    if (setup.output_fd >= 0 && (dup2(setup.output_fd, 1) < 0 || dup2(setup.output_fd, 2) < 0)) _exit(127);
    execv(path.c_str(), argv.data());
    const int error = errno;
    ssize_t ignored = write(report_write.get(), &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  // Also here, so that the group exists whichever of the two runs first.
  setpgid(pid, pid);
  report_write.reset();
  int error = 0;
  ssize_t n;
  do {
    n = read(report_read.get(), &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    errno = error;
    return -1;
  }
  return pid;
}

int WaitProgram(pid_t pid, const std::function<void()>& attend, bool input, int terminal_fd) {
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (got < 0 && errno != EINTR) return -1;
    if (got == pid && WIFSTOPPED(status)) {
      // The user suspended the command: suspend with it, so the shell gets
      // the terminal back; a continue resumes both.
      raise(SIGSTOP);
      if (terminal_fd >= 0) GiveTerminal(terminal_fd, pid);
      kill(-pid, SIGCONT);
      continue;
    }
    if (got == pid) return status;
    // A child that ends wakes this with SIGCHLD.
    SleepUntil({}, input, -1);
    if (attend) attend();
  }
}

void EndProgramGroup(pid_t pid, int signal) {
  if (pid <= 0) return;
  kill(-pid, signal);
  kill(-pid, SIGCONT);
  const auto deadline = std::chrono::steady_clock::now() + kEndGrace;
  bool reaped = false;
  for (;;) {
    int status;
    if (!reaped) {
      const pid_t got = waitpid(pid, &status, WNOHANG);
      reaped = got == pid || (got < 0 && errno == ECHILD);
    }
    // Done when the child is gone and nothing of its group is left.
    if (reaped && kill(-pid, 0) != 0) return;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // A short nap, cut shorter by SIGCHLD; the terminal is not looked at
    // (the program is ending, perhaps because it hung up).
    poll(nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 20)));
  }
  kill(-pid, SIGKILL);
  if (!reaped) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace console::posix
