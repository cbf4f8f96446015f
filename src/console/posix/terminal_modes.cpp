/*
 * Reads the terminal's modes once, derives a raw set from that copy, and switches the terminal
 * between the two, both ways through SetModes.
 */
#include "console/posix/terminal_modes.h"

#include <cerrno>

#include "console/failure.h"

namespace console::posix {

bool SetModes(int fd, const termios& modes) {
  while (tcsetattr(fd, TCSANOW, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

TerminalModes::TerminalModes(int fd) : fd_(fd) {
  if (tcgetattr(fd_, &users_) != 0) FailWithError("terminal", errno);
  ours_ = users_;
  // Ctrl+S, Ctrl+Q, Ctrl+C, Ctrl+Z and Ctrl+\ arrive as bytes: they are
  // keys, or the break.
  ours_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                          IXOFF | IXANY);
  // Without OPOST a line feed keeps its column, which the renderer's moves down by line feeds rely
  // on.
  ours_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ours_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  ours_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  ours_.c_cflag |= CS8;
  // With ICANON off, a blocking read returns at the first byte and has no timeout.
  ours_.c_cc[VMIN] = 1;
  ours_.c_cc[VTIME] = 0;
}

bool TerminalModes::TakeOurs() {
  if (!SetModes(fd_, ours_)) return false;
  ours_in_force_ = true;
  return true;
}

bool TerminalModes::GiveUsersBack() {
  // Cleared before the attempt, so it is false even when SetModes fails.
  ours_in_force_ = false;
  return SetModes(fd_, users_);
}

}  // namespace console::posix
