// The port contract: everything a port provides, and everything the core
// offers it. The PC console (console.h) is written once, in this folder,
// over the screen memory and the keyboard; what only the system can do,
// each port provides in a folder of its own (posix/, windows/), of which
// the build for that system compiles one. A port includes this page, the
// headers it names and its own; nothing outside its folder includes a
// port's headers.
//
// A new port (a port that draws into a window of its own, say) writes:
//  1. display: its console, a class derived from platform::Console
//     (below) that takes the display and keyboard in its constructor and
//     hands the loop its Hooks with Drive. It overrides Close, Lend and
//     Reclaim (Backend, console/backend.h), and Bind and restore_failure
//     where it needs them. Its Pump hands what each key press yields to
//     DeliverKey; while its display is smaller than 80 x 25 it shows
//     TooSmallNotice instead of the screen. While in charge it names its
//     Wakers (console/attention.h).
//  2. run: TakeConsole and EndBySignal (below), and what program.h leaves
//     to the system (RunProgram, StandardOutputHoldsCells, PrintCells,
//     ChangeDirectory).
//  3. attention: its sleep on its own handles and its Wakers, through
//     console::AwaitOutside for waits on the console's behalf.
//  4. environment: Setting and WriteToConsole.
//  5. files: OpenDosFile and FindDosFile, with a File of its own.
//  6. plain_file: what plain_file.h declares (PlainFile, StatusOf,
//     WriteWholeFile, StandardOutputIsTerminal).
//  7. printers: MakePrinterDevice, DefaultPrinterPath and MakeChildPipe,
//     with a PrinterDevice and a ChildPipe of its own.
//  8. command and installed_interpreter: RunInterpreter and
//     InstalledInterpreter.
// The rest of a port's files are its own helpers, named alike in every
// port where their role is the same: event_relay (the signals or control
// events, turned into work for the loop), process, system (the system
// calls, wrapped).
//
// Failures: a port's operation that fails throws Failure (Fail,
// FailWithError: console/failure.h), saying what failed and the system's
// reason; the end of the program (a signal, a lost display) throws
// ProgramEnd. What is not a failure (nothing found, a stream that is no
// console) is a return value.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/attention.h"
#include "console/backend.h"
#include "console/failure.h"
#include "console/printer.h"

namespace console::platform {

// ---- What a port provides: its console and run ----

// The display and keyboard of the system's console, taken for a session.
// The console's loop is written here once: how a poll collects input, how
// a wait for a key sleeps, and how the program attends to the user while
// something outside keeps it busy. The port supplies the system's part
// through Hooks, which it hands over with Drive before the first call.
class Console : public Backend {
 public:
  class Hooks {
   public:
    // The work of the signals or control events that came since last time
    // (a stop, a resize, ...); an end throws ProgramEnd. True when some was
    // done: input is then asked for again, as someone else may have read
    // it meanwhile.
    virtual bool HandleEvents() = 0;
    // Brings the display up to date with the screen memory (or leaves the
    // too-small notice showing).
    virtual void Show(const Screen& screen) = 0;
    // Moves input that has arrived into the keyboard, without waiting, as
    // DeliverKey says; `readable`: a sleep has just said that input waits.
    virtual void Pump(Keyboard& keyboard, bool readable) = 0;
    // Sleeps until input comes, a signal or control event, or a time the
    // input itself needs (a lone Esc's); the display stays up meanwhile (a
    // blink). True when input woke it.
    virtual bool SleepForInput(const Screen& screen) = 0;
    // Whether the display and keyboard are lent to a child (Lend to
    // Reclaim): its input is not read then.
    virtual bool IsLent() const = 0;
    // What else is due each time the program attends to the user while it
    // is kept busy: a hangup to notice, a blink.
    virtual void WhileBusy() = 0;

   protected:
    ~Hooks() = default;
  };

  void Flush(const Screen& screen) final;
  void Collect(Keyboard& keyboard) final;
  void Wait(Keyboard& keyboard, const Screen& screen) final;
  void Attend(Keyboard& keyboard) final;

  // Gives the console back as the program found it, the screen as the
  // program left it and the cursor at the output position (or, when the
  // end came while a child had the display, where the child left it).
  // With `cleared` (ProgramEnd::screen_cleared), a port may give it back
  // erased in its own colours instead.
  virtual void Close(const Screen& screen, bool cleared) = 0;
  // After Close: what to tell the user when the console's modes could not
  // be put back (empty when they were).
  virtual const Failure& restore_failure() const {
    static const Failure none;
    return none;
  }

 protected:
  void Drive(Hooks& hooks) { hooks_ = &hooks; }

 private:
  Hooks* hooks_ = nullptr;
};

// Takes the console of standard input and output for a session. A console
// that cannot be used is refused with a Failure, before anything is drawn;
// one that could not be taken once that began throws ProgramEnd (status 1
// and the failure, or the end that came meanwhile).
std::unique_ptr<Console> TakeConsole();

// Ends the process as the system's ending event `signal` (ProgramEnd's)
// would have, once the console is given back; may return where it cannot.
void EndBySignal(int signal);

// ---- environment ----

// The environment variable `name` as the program's text (on Windows UTF-8,
// from the system's own UTF-16), or nothing when it is not set.
std::optional<std::string> Setting(const char* name);

// Writes `text` (UTF-8) to `stream`, standard output or error, when that is
// a console that takes characters rather than bytes (Windows' console):
// true once it all arrived; throws Failure with the system's reason when
// it did not. False, and nothing written, when the stream is no such
// console.
bool WriteToConsole(std::FILE* stream, std::string_view text);

// ---- files ----

// A file of the disk's directory, open for reading from its start.
class File {
 public:
  virtual ~File() = default;
  // Up to `size` bytes into `buffer`; 0 at the end. Throws Failure on a
  // read error.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // The name it was found under (for what a failure says).
  virtual const std::string& name() const = 0;
};

// The file of the current directory with this DOS name, whatever the letter
// case of its name, opened for reading. Only a regular file opens, and
// opening never hangs (on a FIFO, say). With `create_missing`, a file that
// does not exist is first created empty (never through a symbolic link).
// Throws Failure saying why it cannot be opened.
std::unique_ptr<File> OpenDosFile(std::string_view name, bool create_missing);

// The entry of the current directory that OpenDosFile would open for this
// DOS name, as the system names it; nothing when there is none.
std::optional<std::string> FindDosFile(std::string_view name);

// ---- printers ----

// A printer device or file. Writing never blocks the program: it waits
// for the device while attending to the user (AwaitOutside). Failures
// throw Failure naming the printer, with kPrinterHint.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Opens `path` for appending, without hanging on it (created first with
  // `create`).
  virtual void Open(const std::string& path, bool create) = 0;
  virtual bool IsOpen() const = 0;
  // Sends all of `bytes`, waiting while the device takes none: false when
  // it has taken nothing for `patience`.
  virtual bool Write(std::string_view bytes, std::chrono::milliseconds patience) = 0;
  // Closes it; throws when closing reports an error.
  virtual void Close() = 0;
  // Closes it at once. Never throws.
  virtual void Drop() = 0;
};

std::unique_ptr<PrinterDevice> MakePrinterDevice();

// The path of the first parallel port's printer, for a PrinterDevice.
const char* DefaultPrinterPath();

// A print command's pipe: the command started, in a group of its own (what
// it starts ends with it), with the pipe as its standard input and its
// standard output and error kept apart from the screen (the first
// kCaptureMax bytes of them). Every wait attends to the user meanwhile
// (AwaitOutside); an end that comes passes as ProgramEnd.
class ChildPipe {
 public:
  static constexpr std::size_t kCaptureMax = 4096;
  enum class Sent { kAll, kNotTaken, kClosed };

  virtual ~ChildPipe() = default;
  // Starts `command` as the system's command line runs it. Throws Failure.
  virtual void Start(const std::string& command) = 0;
  // From Start until Reap or End.
  virtual bool started() const = 0;
  // Sends all of `bytes`, waiting while the command takes none: kNotTaken
  // when it has taken nothing for `patience`, kClosed when it has stopped
  // reading. Throws Failure when the writing fails otherwise.
  virtual Sent Send(std::string_view bytes, std::chrono::milliseconds patience) = 0;
  // How many bytes sent are still in the command's input, not yet taken
  // by it (0 where the system's pipe holds none once a Send returns).
  virtual std::size_t Queued() const = 0;
  // Closes the command's input.
  virtual void CloseInput() = 0;
  // Waits for the command to end, until `deadline`: whether it has.
  virtual bool AwaitEnd(std::chrono::steady_clock::time_point deadline) = 0;
  // After AwaitEnd: the command is done with; "" when it succeeded, else
  // why not ("exited with status 3").
  virtual std::string Reap() = 0;
  // Ends the command and what it started at once, and closes the pipes.
  // Never throws.
  virtual void End() = 0;
  // What the command said on its output and error, since its Start.
  virtual const std::string& said() const = 0;
};

std::unique_ptr<ChildPipe> MakeChildPipe();

// ---- command and installed_interpreter ----

// Runs the command interpreter `interpreter` with the arguments "/C" and
// `line`, while the display and keyboard are lent to it, and waits for it
// to end, attending to the user meanwhile. The end of the program while it
// runs (a signal, a lost terminal) ends it too, with everything it started,
// and passes on as ProgramEnd. Throws Failure when it cannot be started.
void RunInterpreter(const std::string& interpreter, const std::string& line);

// The command interpreter installed for the program, for a hint when
// COMSPEC names none: its path, or "" when none is found.
std::string InstalledInterpreter();

// ---- What the core offers a port ----
//
// Besides these: Backend, TooSmallNotice and DeliverKey (backend.h), the
// attention wait (attention.h), Failure and ProgramEnd (failure.h), the
// keyboard and the screen memory.

// COMSPEC's value with its leading blanks skipped: the command interpreter
// (empty when it names none), or nothing when it is not set.
std::optional<std::string> InterpreterSetting();

// While the system keeps the program waiting: attends to signals and input
// (Backend::Attend); a Ctrl+Break then ends the program by the break rule,
// unless `defer_break`, when it is only left pending.
void Attend(bool defer_break = false);

// Whether the keyboard has room for input that waits.
bool KeyboardHasRoom();

}  // namespace console::platform
