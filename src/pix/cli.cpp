/*
 * Takes the arguments of torvanel-pix, picks one command and turns its outcome into an exit
 * status. RunPix parses everything first, refuses options that do not fit the command, and only
 * then hands over to FromAnsi, ToPng or CheckDiskCommand, or handles check, to-ansi and show
 * itself. Results go to io.out and messages to io.err. The commands that read or write images
 * catch console::Failure next to the call that may throw it, so that the message can name the file
 * concerned.
 */
#include "pix/cli.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/program.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/plain_file.h"
#include "pix/disk_check.h"
#include "pix/image_file.h"
#include "pix/names.h"
#include "pix/png.h"

namespace pix {

namespace {

// Only the cli helpers take the name from here; the help and the messages below spell it out, so a
// rename has to change those too.
constexpr char kProgram[] = "torvanel-pix";

#ifdef _WIN32
constexpr char kScreen[] = "console";
#else
constexpr char kScreen[] = "terminal";
#endif

// The help, for the commands this build has, in the words of the system it
// runs on.
std::string Help() {
  // The std::string around the first literal is needed: two literals or character arrays cannot be
  // joined with +.
  std::string help = std::string(
                         "Usage: torvanel-pix COMMAND [ARGUMENT]...\n"
                         "Makes and checks SCREEN.PIX, the 80 x 25 screen image of the cover disk menu,\n"
                         "and checks a whole disk before it ships.\n"
                         "\n"
                         "  show FILE                        paint the image in the ") +
                     kScreen +
                     " as the menu\n"
                     "                                   would, until a key is pressed\n"
                     "  from-ansi FILE.ANS [-o OUTPUT]   convert ANSI art into a screen image, written\n"
                     "                                   to OUTPUT or to standard output (not a " +
                     kScreen +
                     ")\n"
                     "    --utf8                         the art is UTF-8 text as a terminal shows it\n"
                     "                                   (to-ansi's output, a capture of a terminal)\n"
                     "  to-ansi FILE                     print the image as UTF-8 text in colour\n";
  // Without the drawing library the command is left out of the help, yet RunPix still accepts it
  // so that ToPng can explain why it cannot run.
  if (CanDrawPng()) help += "  to-png FILE OUTPUT.png           draw the image as a 640 x 400 picture\n";
  help +=
      "  check FILE                       say whether the menu can use the file\n"
      "  check-disk [DIR]                 read a disk (by default the current directory)\n"
      "                                   as the menu will and report every problem\n";
#ifndef _WIN32
  help += "    --posix, --windows             check only this form of the item commands\n";
#endif
  help += std::string(
              "    --strict                       warnings make the disk not ready (status 1)\n"
              "  --help, --version\n"
              "\n"
              "Exit status: 0 done (check: usable; check-disk: ready, perhaps with warnings),\n"
              "1 bad input (check: not usable; check-disk: the menu would fail, or a warning\n"
              "with --strict) or output that could not be written, 2 bad arguments or no\n") +
          kScreen + " to show on.\n";
  return help;
}

void Say(std::FILE* to, const std::string& line) { cli::Say(to, line); }

// Hands back the status that cli::Refuse gives, so a caller can report a problem and leave in one
// return statement.
int Usage(const PixIo& io, const std::string& problem) { return cli::Refuse(io.err, kProgram, problem); }

// Writes `text` to the output; false, with a message, when it could not be
// written.
bool Output(const PixIo& io, const std::string& text) { return cli::Deliver(io.out, io.err, kProgram, text); }

// How a row of 80 characters ends in a screen image.
constexpr char kColumn80[] =
    "; column 80 takes the cursor to the next row by itself, so such a row needs no line end";

// Makes `output` a file holding exactly `bytes`, or says why not.
int WriteOutput(const std::string& output, std::string_view bytes, const PixIo& io) {
  // Only console::Failure becomes a message and kFailed here; another kind of exception passes on
  // to the caller.
  try {
    console::WriteWholeFile(output, bytes);
    return kOk;
  } catch (const console::Failure& failure) {
    Say(io.err, "torvanel-pix: " + ShownName(output) + ": " + failure.what);
    return kFailed;
  }
}

int FromAnsi(const std::string& input, const std::string& output, bool utf8, const PixIo& io) {
  // An empty `output` means standard output. This is tested before the input is read, so a refusal
  // costs no conversion and no raw cell bytes reach the terminal.
  if (output.empty() && io.out_is_terminal) {
    Say(io.err, "torvanel-pix: not writing a screen image to a terminal; use -o FILE or redirect the output");
    return kUsage;
  }
  const std::string named = "torvanel-pix: " + ShownName(input) + ": ";
  AnsiFileResult result;
  try {
    result = ConvertAnsiFile(input, utf8);
  } catch (const console::Failure& failure) {
    Say(io.err, named + failure.what);
    return kFailed;
  }
  // Both conditions matter. Bit 7 without the iCE flag is blink that the art asked for, and the
  // flag without any bit 7 changes nothing on the menu.
  if (result.sauce.ice_colours && result.used_bit7) {
    Say(io.err, named + "note: iCE colours; the menu shows bright backgrounds (attribute bit 7) blinking");
  }
  if (result.looks_utf8) {
    const std::string& first = result.first_wide_character;
    std::string example;
    if (!first.empty()) {
      std::string shown;
      // Each byte of the UTF-8 character is shown as the glyph it has in code page 437. For
      // example, é is the two bytes C3 A9, so the message says it was read as the 2 characters
      // "├⌐". The cast keeps bytes above 127 from turning negative where char is signed.
      for (const char c : first) shown += console::GlyphUtf8(static_cast<std::uint8_t>(c));
      example = " (\"" + first + "\" was read as the " + std::to_string(first.size()) +
                " code page 437 characters \"" + shown + "\")";
    }
    // Only a warning: the image made from the bytes as they stand is still written, and the exit
    // status does not change.
    Say(io.err, named + "warning: the art looks like UTF-8" + example + "; if it is, convert it with --utf8");
  }
  if (result.unmapped > 0) {
    Say(io.err,
        named + "note: " +
            console::Count(static_cast<long long>(result.unmapped), "character has", "characters have") +
            " no code page 437 glyph or is not UTF-8; drawn as '?'");
  }
  // Warnings: the image is written, but likely not what the author meant.
  if (result.empty_row_line_ends == 1) {
    // For example, 80 characters on row 1 already put the cursor on row 2; a line end there moves
    // it to row 3, and row 2 is reported as empty. With --utf8 the wrap is held back, so the same
    // line end only finishes row 1.
    Say(io.err, named + "warning: row " + std::to_string(result.first_empty_row) +
                    " is left empty by a line end right after a full 80-column row" + kColumn80);
  } else if (result.empty_row_line_ends > 1) {
    Say(io.err, named + "warning: " + std::to_string(result.empty_row_line_ends) +
                    " rows are left empty by line ends right after full 80-column rows, the first row " +
                    std::to_string(result.first_empty_row) + kColumn80);
  }
  if (result.dropped_rows > 0) {
    // The count runs down to the lowest row written: text on row 30 alone gives 5, even if rows 26
    // to 29 got none.
    Say(io.err, named + "warning: text on " + console::Count(result.dropped_rows, "row", "rows") +
                    " past row 25 dropped; a screen image has 25 rows");
  }
  if (output.empty()) {
    // The string is built from a pair of iterators, so zero bytes in the image are kept instead of
    // ending it early.
    return Output(io, std::string(result.image.begin(), result.image.end())) ? kOk : kFailed;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(result.image.data()), result.image.size());
  return WriteOutput(output, bytes, io);
}

int ToPng(const std::string& input, const std::string& output, const PixIo& io) {
  // Tested before the input is opened, so a build that cannot draw says so whatever the state of
  // the file.
  if (!CanDrawPng()) {
#ifdef _WIN32
    Say(io.err,
        "torvanel-pix: to-png is not in the Windows build, which has no library to draw pictures with; "
        "show paints the image in the console, and to-ansi prints it");
#else
    Say(io.err,
        "torvanel-pix: to-png: this build has no libansilove to draw with (on Debian: apt-get install "
        "libansilove-dev, and build again); meanwhile: ansilove -t bin -c 80 -o " +
            ShownName(output) + " " + ShownName(input));
#endif
    return kFailed;
  }
  std::string png;
  try {
    // Reading and drawing share one handler because both failures concern the input; WriteOutput
    // stays outside it, as its message names the output.
    png = DrawPng(ReadImage(input));
  } catch (const console::Failure& failure) {
    Say(io.err, "torvanel-pix: " + ShownName(input) + ": " + failure.what);
    return kFailed;
  }
  return WriteOutput(output, png, io);
}

// The disk's directory entered for the check, and left again after it.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) {
    std::error_code error;
    // The way back is noted before anything changes. If the current directory cannot be read, the
    // disk is not entered at all, and the caller learns this from entered().
    previous_ = std::filesystem::current_path(error);
    if (error) {
      reason_ = error.message();
      return;
    }
    try {
      // The bytes are passed as char8_t so that the path takes them as UTF-8 on each system. The
      // error code covers only the change of directory; building the path comes first and may
      // throw, hence the handler.
      std::filesystem::current_path(std::filesystem::path(std::u8string(dir.begin(), dir.end())), error);
    } catch (const std::filesystem::filesystem_error& failure) {
      error = failure.code();  // a name that is no text of the system's names
    }
    if (error) {
      reason_ = error.message();
      return;
    }
    entered_ = true;
  }
  ~InDirectory() {
    // A failed return is ignored, since an exception leaving a destructor would end the program.
    std::error_code ignored;
    if (entered_) std::filesystem::current_path(previous_, ignored);
  }
  bool entered() const { return entered_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path previous_;
  bool entered_ = false;
  std::string reason_;
};

int CheckDiskCommand(const std::string& dir, CommandForms forms, bool strict, const PixIo& io) {
  const std::string name = ShownName(dir.empty() ? "." : dir);
  DiskReport report;
  {
    // The current directory belongs to the whole process, so relative names resolve inside the
    // disk until this block ends. The report is declared outside it to outlive the change.
    InDirectory disk(dir.empty() ? "." : dir);
    if (!disk.entered()) {
      Say(io.err, "torvanel-pix: cannot use " + name + " as the disk's directory: " + disk.reason());
      return kUsage;
    }
    DiskCheck check;
    check.forms = forms;
    check.dir = dir;
    report = CheckDisk(check);
  }
  std::string text;
  for (const DiskFinding& finding : report.findings) text += finding.line + "\n";
  // The wording follows what the report says was checked, not the option given, because kUsual by
  // itself names neither form.
  std::string forms_checked = report.posix && report.windows ? "commands 1 to 6 and 1.BAT to 6.BAT"
                              : report.windows               ? "commands 1.BAT to 6.BAT"
                                                             : "commands 1 to 6";
  // With no errors and 2 warnings the disk is ready and the status is 0; with --strict the same
  // disk is not ready and the status is 1. The middle branch below is therefore reached only with
  // --strict and at least one warning.
  const bool ready = report.errors() == 0 && (!strict || report.warnings() == 0);
  if (report.errors() > 0) {
    text += name + ": not ready: " + console::Count(report.errors(), "error", "errors");
    if (report.warnings() > 0) text += ", " + console::Count(report.warnings(), "warning", "warnings");
    text += "\n";
  } else if (!ready) {
    text += name + ": not ready with --strict: " + console::Count(report.warnings(), "warning", "warnings") +
            " (the menu would run, but show something as it was not meant)\n";
  } else {
    text += name + ": ready for the menu (SCREEN.PIX, 1.TXT to 6.TXT, " + forms_checked + ")";
    if (report.warnings() > 0) text += ", with " + console::Count(report.warnings(), "warning", "warnings");
    text += "\n";
  }
  // A report that could not be written gives kFailed even for a ready disk.
  if (!Output(io, text)) return kFailed;
  return ready ? kOk : kFailed;
}

}  // namespace

int RunPix(const std::vector<std::string>& args, const PixIo& io) {
  std::string command;
  std::vector<std::string> files;
  std::string output;
  bool have_output = false;
  bool utf8 = false;
  bool posix_only = false;
  bool windows_only = false;
  bool strict = false;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Acts as soon as it is reached: `--help --bogus` prints the help, while `--bogus --help` is
    // refused.
    if (!options_end && (a == "--help" || a == "-h")) return Output(io, Help()) ? kOk : kFailed;
    if (!options_end && a == "--version") return Output(io, cli::VersionNotice(kProgram)) ? kOk : kFailed;
    if (!options_end && a == "--") {
      // From here on a word that starts with '-' is taken as the command or a file name.
      options_end = true;
    } else if (!options_end && a == "-o") {
      if (i + 1 >= args.size()) return Usage(io, "-o needs a file name");
      // The next argument is taken whatever it looks like, even `--help`. If -o is repeated, the
      // last name counts.
      output = args[++i];
      have_output = true;
      // An empty name must be refused, because FromAnsi would take it as standard output.
      if (output.empty()) return Usage(io, "-o needs a file name");
    } else if (!options_end && a == "--utf8") {
      utf8 = true;
    } else if (!options_end && a == "--posix") {
      posix_only = true;
    } else if (!options_end && a == "--windows") {
      windows_only = true;
    } else if (!options_end && a == "--strict") {
      strict = true;
    } else if (!options_end && a.size() > 1 && a[0] == '-') {
      return Usage(io, "unknown option " + cli::Quoted(a));
    } else if (command.empty()) {
      // The first plain word is the command, wherever the options stand. A lone "-" counts as a
      // plain word too.
      command = a;
    } else {
      files.push_back(a);
    }
  }
  if (command.empty()) return Usage(io, "no command given");
  const bool known = command == "show" || command == "from-ansi" || command == "to-ansi" ||
                     command == "to-png" || command == "check" || command == "check-disk";
  if (!known) return Usage(io, "unknown command " + cli::Quoted(command));
  // Whether an option fits can be judged only after the loop, since it may come before its
  // command, as in `-o OUT from-ansi IN`.
  if (have_output && command != "from-ansi") return Usage(io, "-o belongs to from-ansi");
  if (utf8 && command != "from-ansi") return Usage(io, "--utf8 belongs to from-ansi");
  if ((posix_only || windows_only || strict) && command != "check-disk") {
    return Usage(io, std::string(posix_only     ? "--posix"
                                 : windows_only ? "--windows"
                                                : "--strict") +
                         " belongs to check-disk");
  }
  if (command == "check-disk") {
    if (files.size() > 1) return Usage(io, "check-disk takes one directory");
    if (posix_only && windows_only) return Usage(io, "--posix and --windows leave nothing to check together");
#ifdef _WIN32
    if (posix_only) return Usage(io, "the POSIX form of the commands is checked on a POSIX system");
#endif
    const CommandForms forms = posix_only     ? CommandForms::kPosix
                               : windows_only ? CommandForms::kWindows
                                              : CommandForms::kUsual;
    // An empty string stands for the current directory.
    return CheckDiskCommand(files.empty() ? std::string() : files[0], forms, strict, io);
  }
  if (command == "to-png") {
    if (files.size() != 2) return Usage(io, "to-png takes a screen image and the picture to write");
    return ToPng(files[0], files[1], io);
  }
  // Covers the four commands left, after those with other numbers of files have returned; files[0]
  // below relies on it.
  if (files.size() != 1) return Usage(io, command + " takes one file");
  const std::string& file = files[0];

  if (command == "from-ansi") return FromAnsi(file, output, utf8, io);

  const std::string shown = ShownName(file);
  if (command == "check") {
    const Verdict verdict = CheckImage(file, shown);
    // The verdict is the result of the command, so it goes to the output even when the file is not
    // usable.
    if (!Output(io, shown + ": " + verdict.text + "\n")) return kFailed;
    return verdict.usable ? kOk : kFailed;
  }

  Image image;
  try {
    // Only to-ansi and show get this far. A new command has to return before this point, or it
    // would end up as show.
    image = ReadImage(file);
  } catch (const console::Failure& failure) {
    Say(io.err, "torvanel-pix: " + shown + ": " + failure.what);
    return kFailed;
  }
  if (command == "to-ansi") {
    // When print_cells is set it prints the cells itself in place of the text from ImageToAnsi;
    // its failure gives kUsage, as a missing screen does for show.
    if (!io.print_cells) return Output(io, ImageToAnsi(image)) ? kOk : kFailed;
    try {
      io.print_cells(image);
      return kOk;
    } catch (const console::Failure& failure) {
      Say(io.err, "torvanel-pix: cannot print " + shown + " here: " + failure.what);
      return kUsage;
    }
  }
  // Tested after the image is read, so a bad file gives kFailed even where there is no screen to
  // show it on.
  if (!io.show) {
    Say(io.err, std::string("torvanel-pix: show needs a ") + kScreen);
    return kUsage;
  }
  return io.show(image, shown);
}

}  // namespace pix
