// The printer on Windows: a device (PRN, LPT1, a \\server\printer share) or
// a file, and the pipe to a print command run through COMSPEC. Neither
// ever blocks the program: every write is overlapped and waited for while
// attending to the user, and a printer that takes nothing for the time-out
// is not ready.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "console/failure.h"
#include "console/port.h"
#include "console/windows/attention.h"
#include "console/windows/process.h"
#include "console/windows/system.h"

namespace console::platform {

namespace {

using Clock = std::chrono::steady_clock;
using windows::UniqueHandle;

constexpr const char* kHint = kPrinterHint;

// Bytes are handed over in pieces of at most this many, each with the
// whole time-out to be taken: a slow printer is not one that is not ready.
constexpr std::size_t kPiece = 4096;

DWORD MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// An overlapped operation on a handle. One still in progress when it goes
// is cancelled and waited for, since the system writes into it (and its
// buffer) until it completes.
class Overlapped {
 public:
  explicit Overlapped(HANDLE handle) : handle_(handle), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    Reset();
  }
  ~Overlapped() { Cancel(); }
  Overlapped(const Overlapped&) = delete;
  Overlapped& operator=(const Overlapped&) = delete;

  // For the next operation: at the end of a file, as appending writes.
  OVERLAPPED* Reset() {
    overlapped_ = OVERLAPPED{};
    overlapped_.Offset = overlapped_.OffsetHigh = 0xFFFFFFFF;
    overlapped_.hEvent = event_.get();
    ResetEvent(event_.get());
    return &overlapped_;
  }
  HANDLE event() const { return event_.get(); }
  bool pending() const { return pending_; }
  void set_pending(bool pending) { pending_ = pending; }

  // Whether the operation in progress has completed; `done` and `error`
  // then say how (error 0: it succeeded).
  bool Completed(DWORD& done, DWORD& error) {
    if (!GetOverlappedResult(handle_, &overlapped_, &done, FALSE)) {
      error = GetLastError();
      if (error == ERROR_IO_INCOMPLETE) return false;
    } else {
      error = 0;
    }
    pending_ = false;
    return true;
  }

  void Cancel() {
    if (!pending_) return;
    CancelIoEx(handle_, &overlapped_);
    DWORD done = 0;
    GetOverlappedResult(handle_, &overlapped_, &done, TRUE);
    pending_ = false;
  }

 private:
  HANDLE handle_;
  UniqueHandle event_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
};

// Writes the bytes, waiting while the handle takes nothing and attending
// to the user meanwhile. Returns 0, WAIT_TIMEOUT when no byte has been
// taken for `patience`, or the system's error. `also` is one more event
// to wake for (nullptr: none), and `on_also` attends to it.
template <typename OnAlso>
DWORD WriteWaiting(HANDLE handle, std::string_view bytes, std::chrono::milliseconds patience, HANDLE also,
                   OnAlso on_also) {
  Overlapped write(handle);
  while (!bytes.empty()) {
    const auto piece = static_cast<DWORD>(std::min(bytes.size(), kPiece));
    DWORD done = 0;
    DWORD error = 0;
    if (!WriteFile(handle, bytes.data(), piece, &done, write.Reset())) {
      error = GetLastError();
      if (error != ERROR_IO_PENDING) return error;
      write.set_pending(true);
      const auto deadline = Clock::now() + patience;
      while (!write.Completed(done, error)) {
        if (Clock::now() >= deadline) {
          write.Cancel();
          // It may have completed meanwhile: that counts.
          if (!write.Completed(done, error) || done == 0) return WAIT_TIMEOUT;
          break;
        }
        const HANDLE handles[2] = {write.event(), also};
        if (windows::AwaitOutside(std::span(handles, also != nullptr ? 2 : 1), MillisecondsLeft(deadline)) ==
            1) {
          on_also();
        }
      }
      if (error != 0 && error != ERROR_OPERATION_ABORTED) return error;
    }
    if (done == 0) return ERROR_WRITE_FAULT;  // a write that takes nothing
    bytes.remove_prefix(done);
  }
  return 0;
}

// A device or a file, opened for appending, every write overlapped.
class FileDevice : public PrinterDevice {
 public:
  void Open(const std::string& path, bool create) override {
    path_ = path;
    handle_.reset(CreateFileW(
        windows::Widen(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle_) windows::FailWithSystemError("printer " + Shown(path_), GetLastError(), kHint);
  }
  bool IsOpen() const override { return static_cast<bool>(handle_); }
  bool Write(std::string_view bytes, std::chrono::milliseconds patience) override {
    const DWORD error = WriteWaiting(handle_.get(), bytes, patience, nullptr, [] {});
    if (error == WAIT_TIMEOUT) return false;
    if (error != 0) windows::FailWithSystemError("printer " + Shown(path_), error, kHint);
    return true;
  }
  void Close() override { handle_.reset(); }
  void Drop() override { handle_.reset(); }

 private:
  std::string path_;
  UniqueHandle handle_;
};

// The two ends of a pipe: the program's, overlapped, and the child's,
// plain, for its standard input (`to_child`) or output. False with the
// system's error in GetLastError() when it cannot be made.
bool MakePipe(UniqueHandle& ours, UniqueHandle& theirs, bool to_child) {
  static std::atomic<unsigned> count{0};
  const std::wstring name = L"\\\\.\\pipe\\torvanel-print-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++count);
  ours.reset(CreateNamedPipeW(name.c_str(),
                              (to_child ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_OVERLAPPED |
                                  FILE_FLAG_FIRST_PIPE_INSTANCE,
                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                              4096, 4096, 0, nullptr));
  if (!ours) return false;
  theirs.reset(CreateFileW(name.c_str(), to_child ? GENERIC_READ : GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr));
  return static_cast<bool>(theirs);
}

std::string ExitCodeText(DWORD code) {
  if (code < 0x10000) return std::to_string(code);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  return hex;
}

// A print command run through COMSPEC /C. The command has a console of
// its own that is never shown.
class InterpreterPipe : public ChildPipe {
 public:
  ~InterpreterPipe() override { End(); }

  void Start(const std::string& command) override {
    const std::string interpreter = InterpreterSetting().value_or("");
    if (interpreter.empty()) Fail("print command: COMSPEC is not set (it names the command interpreter)");
    UniqueHandle child_input, child_output;
    if (!MakePipe(input_, child_input, true) || !MakePipe(output_, child_output, false)) {
      windows::FailWithSystemError("print command", GetLastError());
    }
    captured_.clear();
    const std::wstring program = windows::FindProgram(windows::Widen(interpreter));
    // The command in quotes: cmd.exe takes away the outer pair and runs
    // what is inside as it stands, whatever quotes it holds.
    if (program.empty() ||
        !child_.Start(program, L"\"" + program + L"\" /C \"" + windows::Widen(command) + L"\"",
                      {child_input.get(), child_output.get(), /*hidden_console=*/true})) {
      windows::FailWithSystemError("print command: " + Shown(interpreter), GetLastError(), "set COMSPEC");
    }
    read_.emplace(output_.get());
    Read();
  }

  bool started() const override { return child_.started(); }

  Sent Send(std::string_view bytes, std::chrono::milliseconds patience) override {
    const DWORD error =
        WriteWaiting(input_.get(), bytes, patience, read_ ? read_->event() : nullptr, [this] { Collect(); });
    if (error == 0) return Sent::kAll;
    if (error == WAIT_TIMEOUT) return Sent::kNotTaken;
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return Sent::kClosed;
    windows::FailWithSystemError("print command", error, kHint);
  }

  // A piece's write completes once the pipe holds it, and the pipe tells
  // the writer nothing of what the command has taken since: the time the
  // command has to end counts from there.
  std::size_t Queued() const override { return 0; }

  void CloseInput() override { input_.reset(); }

  bool AwaitEnd(Clock::time_point deadline) override {
    while (WaitForSingleObject(child_.process(), 0) != WAIT_OBJECT_0) {
      if (Clock::now() >= deadline) return false;
      const HANDLE handles[2] = {child_.process(), read_ ? read_->event() : nullptr};
      if (windows::AwaitOutside(std::span(handles, read_ ? 2 : 1), MillisecondsLeft(deadline)) == 1)
        Collect();
    }
    return true;
  }

  std::string Reap() override {
    DWORD code = 0;
    GetExitCodeProcess(child_.process(), &code);
    // What it said last is there already; what something it left running
    // may still say is not waited for.
    Collect();
    read_.reset();
    output_.reset();
    child_.Release();
    return code != 0 ? "exited with status " + ExitCodeText(code) : "";
  }

  void End() override {
    read_.reset();
    input_.reset();
    output_.reset();
    child_.End();
  }

  const std::string& said() const override { return captured_; }

 private:
  // Starts reading what the command says, and keeps what comes at once.
  void Read() {
    while (read_ && !read_->pending()) {
      DWORD got = 0;
      if (ReadFile(output_.get(), buffer_, sizeof buffer_, &got, read_->Reset())) {
        Keep(got);
        continue;
      }
      if (GetLastError() == ERROR_IO_PENDING) {
        read_->set_pending(true);
      } else {
        read_.reset();  // the end of its output
      }
    }
  }

  void Keep(DWORD got) {
    const std::size_t room = captured_.size() < kCaptureMax ? kCaptureMax - captured_.size() : 0;
    captured_.append(buffer_, std::min<std::size_t>(room, got));
  }

  // Takes what the command has said since, keeping the first of it.
  void Collect() {
    if (!read_ || !read_->pending()) return;
    DWORD got = 0, error = 0;
    if (!read_->Completed(got, error)) return;
    if (error != 0) {
      read_.reset();
      return;
    }
    Keep(got);
    Read();
  }

  windows::Child child_;
  UniqueHandle input_;
  UniqueHandle output_;
  char buffer_[4096];
  std::optional<Overlapped> read_;  // while the command's output is read; after buffer_, which it fills
  std::string captured_;            // what it said on its output and error
};

}  // namespace

std::unique_ptr<PrinterDevice> MakePrinterDevice() { return std::make_unique<FileDevice>(); }

const char* DefaultPrinterPath() { return "PRN"; }

std::unique_ptr<ChildPipe> MakeChildPipe() { return std::make_unique<InterpreterPipe>(); }

}  // namespace console::platform
