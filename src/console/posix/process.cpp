#include "console/posix/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "console/posix/attention.h"
#include "console/posix/event_relay.h"
#include "console/posix/system.h"

namespace console::posix {

namespace {

using Clock = std::chrono::steady_clock;

// How long an ended group has to go by itself before it is killed.
constexpr std::chrono::milliseconds kEndGrace{1000};
// How long the program, itself ending, waits for a group it has told to
// end before it leaves the rest to a watcher.
constexpr std::chrono::milliseconds kEndingWait{100};
// How often a group is looked at while it is waited for.
constexpr int kGroupLookMs = 10;
// A job continued in the background stops again; where the system
// discards that stop, it is tried again after this long.
constexpr int kBackgroundPauseMs = 100;

bool GroupGone(pid_t group) { return kill(-group, 0) != 0 && errno == ESRCH; }

// Waits until nothing is left of the group, reaping the child `pid` when it
// ends (`status`, when not null, gets its wait status, and `reaped` says
// whether it was). True when the group is gone.
bool AwaitGroupGone(pid_t pid, Clock::time_point deadline, bool& reaped, int* status) {
  for (;;) {
    if (!reaped) {
      int s = 0;
      const pid_t got = waitpid(pid, &s, WNOHANG);
      if (got == pid && status != nullptr) *status = s;
      reaped = got == pid || (got < 0 && errno == ECHILD);
    }
    // A group whose leader is not yet reaped still holds the zombie.
    if (reaped && GroupGone(pid)) return true;
    if (Clock::now() >= deadline) return false;
    // A short nap, cut shorter by SIGCHLD; the terminal is not looked at
    // (the program may be ending, perhaps because it hung up).
    poll(nullptr, 0, kGroupLookMs);
  }
}

// SIGKILL for what is left of `group` once the grace is over, from a
// process of its own in a session of its own: neither the program's end
// nor a hangup of its terminal stops it, and it holds no descriptor of the
// program's. It goes as soon as the group is gone. Only async-signal-safe
// calls after the fork.
void KillAfterGrace(pid_t group, std::chrono::milliseconds grace) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t first = fork();
  if (first < 0) return;
  if (first == 0) {
    setsid();
    // Orphaned at once, so that init reaps it and the program need not.
    if (fork() != 0) _exit(0);
    SignalRelay::ResetForChild();
    close_range(0, ~0U, 0);
    const long long grace_ns = static_cast<long long>(grace.count()) * 1000000;
    for (;;) {
      if (GroupGone(group)) _exit(0);
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long long passed = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
      if (passed >= grace_ns) break;
      const timespec nap{0, kGroupLookMs * 1000000L};
      nanosleep(&nap, nullptr);
    }
    kill(-group, SIGKILL);
    _exit(0);
  }
  while (waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The user stopped the command (Ctrl+Z): the program's job stops with it,
// so that a shell with job control gets its terminal back and reports the
// job stopped. Once the job is continued in the foreground, the command
// gets the terminal again and goes on. Where the stop is discarded (no
// job control), the command goes on at once.
void StopWithChild(pid_t pid, const std::function<void()>& attend, int terminal_fd) {
  SignalRelay::StopJob(SIGTSTP);
  // An end that came meanwhile (kill %1) ends the wait here, and the
  // terminal stays with whoever has it. Continued in the background (bg),
  // the shell keeps the terminal until the job is brought to the
  // foreground. (Where the stop was discarded, the command's group has it
  // still.)
  if (attend) attend();
  if (terminal_fd >= 0) {
    AwaitForeground(terminal_fd, attend, pid);
    GiveTerminal(terminal_fd, pid);
  }
  kill(-pid, SIGCONT);
}

}  // namespace

bool InForeground(int terminal_fd) {
  const pid_t foreground = tcgetpgrp(terminal_fd);
  return foreground < 0 || foreground == getpgrp();
}

void AwaitForeground(int terminal_fd, const std::function<void()>& attend, pid_t lent) {
  const auto ours = [terminal_fd, lent] {
    return InForeground(terminal_fd) || (lent > 0 && tcgetpgrp(terminal_fd) == lent);
  };
  while (!ours()) {
    SignalRelay::StopJob(SIGTTOU);
    if (attend) attend();
    // Where the stop was discarded (nothing could continue the job), the
    // foreground is looked at again a little later.
    if (!ours()) SleepUntil({}, false, kBackgroundPauseMs);
  }
}

void GiveTerminal(int terminal_fd, pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(terminal_fd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TakeTerminalBack(int terminal_fd, pid_t pid) {
  if (terminal_fd >= 0 && tcgetpgrp(terminal_fd) == pid) GiveTerminal(terminal_fd, getpgrp());
}

pid_t StartProgram(const std::string& path, const std::vector<std::string>& args, const ChildSetup& setup) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it.
  UniqueFd report_read, report_write;
  if (!MakePipe(report_read, report_write)) return -1;
  const pid_t parent_group = getpgrp();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setpgid(0, 0);
    SignalRelay::ResetForChild();
    if (setup.stdin_fd >= 0 && dup2(setup.stdin_fd, 0) < 0) _exit(127);
    if (setup.output_fd >= 0 && (dup2(setup.output_fd, 1) < 0 || dup2(setup.output_fd, 2) < 0)) _exit(127);
    // The terminal's foreground, last: once the group exists, right before
    // the exec, and only from the program that has it.
    if (setup.terminal_fd >= 0 && tcgetpgrp(setup.terminal_fd) == parent_group) {
      GiveTerminal(setup.terminal_fd, getpid());
    }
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
    // The exec failed after the child took the terminal: it comes back.
    TakeTerminalBack(setup.terminal_fd, pid);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    errno = error;
    return -1;
  }
  return pid;
}

bool HasEnded(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid == pid;
}

int EndRemains(pid_t pid) {
  // Sent while the child is a zombie: its group's number cannot have been
  // taken by another since.
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);
  bool reaped = false;
  int status = 0;
  if (!AwaitGroupGone(pid, Clock::now() + kEndGrace, reaped, &status)) kill(-pid, SIGKILL);
  if (!reaped) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return status;
}

int WaitProgram(pid_t pid, const std::function<void()>& attend, bool input, int terminal_fd) {
  for (;;) {
    if (HasEnded(pid)) return EndRemains(pid);
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG) != 0 && errno != EINTR) return -1;
    if (info.si_pid == pid) {
      StopWithChild(pid, attend, terminal_fd);
      continue;
    }
    // A child that ends or stops wakes this with SIGCHLD.
    SleepUntil({}, input, -1);
    if (attend) attend();
  }
}

void EndProgramGroup(pid_t pid, int signal) {
  if (pid <= 0) return;
  kill(-pid, signal);
  kill(-pid, SIGCONT);
  bool reaped = false;
  if (AwaitGroupGone(pid, Clock::now() + kEndingWait, reaped, nullptr)) return;
  KillAfterGrace(pid, kEndGrace);
}

}  // namespace console::posix
