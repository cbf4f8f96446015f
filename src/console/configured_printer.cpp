// The printer that TORVANEL_PRINTER names: a device or file, or a print
// command, whose job goes to its standard input through a pipe to a child;
// the device and the pipe are the system's (port.h). The command's output
// is kept apart from the screen, and it must end within the time-out once
// its input is closed.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "console/failure.h"
#include "console/port.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// A device or a file, opened for appending on the first byte.
class DevicePrinter : public Printer {
 public:
  DevicePrinter(std::string path, bool create, std::chrono::milliseconds patience)
      : path_(std::move(path)),
        create_(create),
        patience_(patience),
        device_(platform::MakePrinterDevice()) {}

  void Send(std::string_view bytes) override {
    try {
      if (!device_->IsOpen()) device_->Open(path_, create_);
      if (device_->Write(bytes, patience_)) return;
      Fail("printer " + Shown(path_) + ": not ready: it took nothing for " + Duration(patience_) + " (" +
           kPrinterHint + ")");
    } catch (const Failure&) {
      // A failed job is over: the failure is reported once, here, and the
      // Finish that follows has nothing left to do.
      Abandon();
      throw;
    }
  }
  void Finish() override { device_->Close(); }
  void Abandon() override { device_->Drop(); }

 private:
  std::string path_;
  bool create_;
  std::chrono::milliseconds patience_;
  std::unique_ptr<platform::PrinterDevice> device_;
};

// "|command": the bytes of one job go to a command's standard input.
class PipePrinter : public Printer {
 public:
  PipePrinter(std::string command, std::chrono::milliseconds patience)
      : command_(std::move(command)), patience_(patience), pipe_(platform::MakeChildPipe()) {}
  ~PipePrinter() override { Abandon(); }

  void Send(std::string_view bytes) override {
    if (ended_early_) return;
    try {
      if (!pipe_->started()) pipe_->Start(command_);
      switch (pipe_->Send(bytes, patience_)) {
        case platform::ChildPipe::Sent::kAll: return;
        case platform::ChildPipe::Sent::kNotTaken:
          FailJob("not ready: it took nothing for " + Duration(patience_));
        case platform::ChildPipe::Sent::kClosed: break;
      }
    } catch (const Failure&) {
      // The job is over: nothing more is sent, and the command is ended.
      Abandon();
      throw;
    }
    // A command that has stopped reading has ended or is about to: whether
    // it took the job is its exit status, whenever it stopped reading; the
    // rest of the job is not sent.
    Close();
    ended_early_ = true;
  }

  void Finish() override {
    ended_early_ = false;
    if (pipe_->started()) Close();
  }

  void Abandon() override { pipe_->End(); }

 private:
  // Closes the command's input once it has taken the job out of it, and
  // waits for it to end; fails unless it succeeded. A command that does not
  // end within the time-out is ended.
  void Close() {
    AwaitTaken();
    pipe_->CloseInput();
    if (!pipe_->AwaitEnd(Clock::now() + patience_)) {
      Abandon();
      FailJob("not ready: it had not ended " + Duration(patience_) + " after the job");
    }
    const std::string why = pipe_->Reap();
    if (!why.empty()) FailJob(why);
  }

  // Waits while the job's last bytes are still in the command's input: a
  // command that passes them on to a slow printer takes them slowly, and,
  // as while they are written, only a command that takes none of them for
  // the time-out is not ready. The pipe says nothing of bytes taken: it is
  // asked again after a pause.
  void AwaitTaken() {
    constexpr std::chrono::milliseconds kPause{20};
    auto deadline = Clock::now() + patience_;
    for (std::size_t left = pipe_->Queued(); left > 0;) {
      if (Clock::now() >= deadline) {
        Abandon();
        FailJob("not ready: it took nothing for " + Duration(patience_));
      }
      if (pipe_->AwaitEnd(std::min(deadline, Clock::now() + kPause))) return;
      const std::size_t now = pipe_->Queued();
      if (now < left) deadline = Clock::now() + patience_;
      left = now;
    }
  }

  // The job failed: what the command said comes with the failure. (The
  // command itself is not repeated: the setting may hold what is nobody
  // else's business.)
  [[noreturn]] void FailJob(const std::string& why) {
    Fail("print command: " + why + " (" + kPrinterHint + ")", Excerpt(pipe_->said()));
  }

  std::string command_;
  std::chrono::milliseconds patience_;
  std::unique_ptr<platform::ChildPipe> pipe_;
  bool ended_early_ = false;  // the command ended before the job did
};

}  // namespace

std::unique_ptr<Printer> MakeConfiguredPrinter(std::chrono::milliseconds timeout) {
  const std::string setting = platform::Setting("TORVANEL_PRINTER").value_or("");
  if (setting.empty()) return std::make_unique<DevicePrinter>(platform::DefaultPrinterPath(), false, timeout);
  if (setting[0] == '|') return std::make_unique<PipePrinter>(setting.substr(1), timeout);
  return std::make_unique<DevicePrinter>(setting, true, timeout);
}

}  // namespace console
