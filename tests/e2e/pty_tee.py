#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal of its own between it and the real
terminal, and keeps a copy of every byte the program writes to the terminal.

  pty_tee.py LOG PROGRAM [ARG...]

Keys go through unchanged; the inner terminal has the outer one's size (and
follows its changes); the exit status is the program's (128 + signal when a
signal ended it). The outer terminal is in raw mode while the program runs
and is given back as it was.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import tty


def copy_size(src_fd, dst_fd):
    size = fcntl.ioctl(src_fd, termios.TIOCGWINSZ, struct.pack("HHHH", 0, 0, 0, 0))
    fcntl.ioctl(dst_fd, termios.TIOCSWINSZ, size)


def main():
    log_path, argv = sys.argv[1], sys.argv[2:]
    pid, master = pty.fork()
    if pid == 0:
        os.execv(argv[0], argv)
    copy_size(0, master)
    signal.signal(signal.SIGWINCH, lambda *_: copy_size(0, master))
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        with open(log_path, "wb", buffering=0) as log:
            while True:
                try:
                    ready, _, _ = select.select([0, master], [], [])
                except InterruptedError:
                    continue
                if master in ready:
                    try:
                        data = os.read(master, 65536)
                    except OSError:
                        data = b""
                    if not data:
                        break
                    log.write(data)
                    os.write(1, data)
                if 0 in ready:
                    data = os.read(0, 65536)
                    if data:
                        os.write(master, data)
    finally:
        termios.tcsetattr(0, termios.TCSAFLUSH, saved)
    _, status = os.waitpid(pid, 0)
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
