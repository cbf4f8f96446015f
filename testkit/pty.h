// A pseudo-terminal for the tests and the benchmark. This side holds the
// master, as the user's terminal would: it types keys, reads what is sent,
// changes the size and hangs up. The slave side is used in-process, or by
// a program started on it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Pty {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Pty(int rows = 25, int columns = 80);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // Starts the program argv[0] (a path) with the slave side as its
  // controlling terminal and standard input, output and error, in `dir`,
  // with `env` as its whole environment; `raw` makes the terminal's modes
  // raw first. This side keeps no slave descriptor after it, so reading
  // comes to an end once the program and its children have closed theirs.
  void Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& dir, bool raw = false);

  // The line speed the slave side reports (as tcsetattr sets it), before
  // Start. A pseudo-terminal takes bytes as fast as they come whatever it
  // says: a slower line is for the reader to model (arrivals()).
  void SetSpeed(speed_t speed);

  // The slave side, until Start gives it to the program.
  int slave() const { return slave_; }
  pid_t pid() const { return pid_; }
  void Resize(int rows, int columns);
  // Writes the bytes in one write; returns when they were written.
  Clock::time_point Type(std::string_view bytes);
  // Closes the master: the slave side sees a hangup.
  void HangUp();
  // The slave side's modes.
  termios Modes() const;

  // Reads for up to `ms` (or only until a byte comes, when `until_byte`).
  // Returns the number of bytes read.
  std::size_t Read(int ms, bool until_byte = false);
  // Waits for the first byte of an answer, then for the answer to end: the
  // other side silent for `quiet_ms`. False when nothing came, or when it
  // took more than `limit_ms`.
  bool ReadAnswer(int quiet_ms, int limit_ms);
  // Reads until `text` appears in what was read after `from`, then until
  // the other side is silent for `quiet_ms`. False when it did not come
  // within `limit_ms`, or reading ended first.
  bool ReadUntil(std::string_view text, std::size_t from, int quiet_ms, int limit_ms);
  // What was sent since the last call, once the other side has been silent
  // for `quiet_ms`.
  std::string Output(int quiet_ms = 20);

  // Everything read so far.
  const std::string& out() const { return out_; }
  // When each read's bytes came: the end of what had been read by then
  // (an offset in out()) and the time, in order.
  struct Arrival {
    std::size_t end;
    Clock::time_point at;
  };
  const std::vector<Arrival>& arrivals() const { return arrivals_; }
  // When the program was started; when the last byte was read.
  Clock::time_point start() const { return start_; }
  Clock::time_point last_byte() const { return last_byte_; }
  // No one holds the slave side any more.
  bool eof() const { return eof_; }

  // Reads to the end (for up to `limit_ms`) and reaps the program.
  struct Ending {
    int status;      // as waitpid gives it
    long maxrss_kb;  // its peak resident set
  };
  Ending Finish(int limit_ms);

 private:
  std::size_t ReadAvailable();

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool eof_ = false;
  std::string out_;
  std::vector<Arrival> arrivals_;
  std::size_t taken_ = 0;  // what Output has given
  Clock::time_point start_, last_byte_;
};

}  // namespace testkit
