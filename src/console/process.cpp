#include "console/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace console {

pid_t StartProgram(const std::string& path, const std::vector<std::string>& args, int stdin_fd) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (stdin_fd >= 0 && dup2(stdin_fd, 0) < 0) _exit(127);
    execv(path.c_str(), argv.data());
    const int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t n;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n > 0) {
    WaitProgram(pid);
    return -1;
  }
  return pid;
}

int WaitProgram(pid_t pid) {
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WUNTRACED);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (WIFSTOPPED(status)) {
      // The user suspended the command: suspend with it, so the shell gets
      // the terminal back; a continue resumes both.
      raise(SIGSTOP);
      kill(pid, SIGCONT);
      continue;
    }
    return status;
  }
}

}  // namespace console
