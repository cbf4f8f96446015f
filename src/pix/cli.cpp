#include "pix/cli.h"

#include "cli/program.h"
#include "console/failure.h"
#include "console/plain_file.h"
#include "pix/image_file.h"

namespace pix {

namespace {

constexpr char kProgram[] = "torvanel-pix";

constexpr char kHelp[] =
    "Usage: torvanel-pix COMMAND FILE\n"
    "Makes and checks SCREEN.PIX, the 80 x 25 screen image of the cover disk menu.\n"
    "\n"
    "  show FILE                        paint the image in the terminal as the menu\n"
    "                                   would, until a key is pressed\n"
    "  from-ansi FILE.ANS [-o OUTPUT]   convert ANSI art into a screen image, written\n"
    "                                   to OUTPUT or to standard output (not a terminal)\n"
    "    --utf8                         the art is UTF-8 text as a terminal shows it\n"
    "                                   (to-ansi's output, a capture of a terminal)\n"
    "  to-ansi FILE                     print the image as UTF-8 text in colour\n"
    "  check FILE                       say whether the menu can use the file\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 done (check: usable), 1 bad input (check: not usable) or\n"
    "output that could not be written, 2 bad arguments or no terminal to show on.\n";

void Say(std::FILE* to, const std::string& line) { cli::Say(to, line); }

int Usage(const PixIo& io, const std::string& problem) { return cli::Refuse(io.err, kProgram, problem); }

// Writes `text` to the output; false, with a message, when it could not be
// written.
bool Output(const PixIo& io, const std::string& text) { return cli::Deliver(io.out, io.err, kProgram, text); }

// How a row of 80 characters ends in a screen image.
constexpr char kColumn80[] =
    "; column 80 takes the cursor to the next row by itself, so such a row needs no line end";

int FromAnsi(const std::string& input, const std::string& output, bool utf8, const PixIo& io) {
  if (output.empty() && io.out_is_terminal) {
    Say(io.err, "torvanel-pix: not writing a screen image to a terminal; use -o FILE or redirect the output");
    return kUsage;
  }
  AnsiFileResult result;
  try {
    result = ConvertAnsiFile(input, utf8);
  } catch (const console::Failure& failure) {
    Say(io.err, "torvanel-pix: " + input + ": " + failure.what);
    return kFailed;
  }
  if (result.sauce.ice_colours && result.used_bit7) {
    Say(io.err, "torvanel-pix: " + input +
                    ": note: iCE colours; the menu shows bright backgrounds (attribute bit 7) blinking");
  }
  if (result.unmapped > 0) {
    Say(io.err,
        "torvanel-pix: " + input + ": note: " +
            console::Count(static_cast<long long>(result.unmapped), "character has", "characters have") +
            " no code page 437 glyph or is not UTF-8; drawn as '?'");
  }
  // Warnings: the image is written, but likely not what the author meant.
  if (result.empty_row_line_ends == 1) {
    Say(io.err, "torvanel-pix: " + input + ": warning: row " + std::to_string(result.first_empty_row) +
                    " is left empty by a line end right after a full 80-column row" + kColumn80);
  } else if (result.empty_row_line_ends > 1) {
    Say(io.err, "torvanel-pix: " + input + ": warning: " + std::to_string(result.empty_row_line_ends) +
                    " rows are left empty by line ends right after full 80-column rows, the first row " +
                    std::to_string(result.first_empty_row) + kColumn80);
  }
  if (result.dropped_rows > 0) {
    Say(io.err, "torvanel-pix: " + input + ": warning: text on " +
                    console::Count(result.dropped_rows, "row", "rows") +
                    " past row 25 dropped; a screen image has 25 rows");
  }
  if (output.empty()) {
    return Output(io, std::string(result.image.begin(), result.image.end())) ? kOk : kFailed;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(result.image.data()), result.image.size());
  std::string reason;
  if (!console::WriteWholeFile(output, bytes, reason)) {
    Say(io.err, "torvanel-pix: " + output + ": " + reason);
    return kFailed;
  }
  return kOk;
}

}  // namespace

int RunPix(const std::vector<std::string>& args, const PixIo& io) {
  std::string command;
  std::vector<std::string> files;
  std::string output;
  bool have_output = false;
  bool utf8 = false;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_end && (a == "--help" || a == "-h")) return Output(io, kHelp) ? kOk : kFailed;
    if (!options_end && a == "--version") return Output(io, cli::VersionNotice(kProgram)) ? kOk : kFailed;
    if (!options_end && a == "--") {
      options_end = true;
    } else if (!options_end && a == "-o") {
      if (i + 1 >= args.size()) return Usage(io, "-o needs a file name");
      output = args[++i];
      have_output = true;
      if (output.empty()) return Usage(io, "-o needs a file name");
    } else if (!options_end && a == "--utf8") {
      utf8 = true;
    } else if (!options_end && a.size() > 1 && a[0] == '-') {
      return Usage(io, "unknown option " + cli::Quoted(a));
    } else if (command.empty()) {
      command = a;
    } else {
      files.push_back(a);
    }
  }
  if (command.empty()) return Usage(io, "no command given");
  const bool known =
      command == "show" || command == "from-ansi" || command == "to-ansi" || command == "check";
  if (!known) return Usage(io, "unknown command " + cli::Quoted(command));
  if (files.size() != 1) return Usage(io, command + " takes one file");
  if (have_output && command != "from-ansi") return Usage(io, "-o belongs to from-ansi");
  if (utf8 && command != "from-ansi") return Usage(io, "--utf8 belongs to from-ansi");
  const std::string& file = files[0];

  if (command == "from-ansi") return FromAnsi(file, output, utf8, io);

  if (command == "check") {
    const Verdict verdict = CheckImage(file);
    if (!Output(io, file + ": " + verdict.text + "\n")) return kFailed;
    return verdict.usable ? kOk : kFailed;
  }

  Image image;
  try {
    image = ReadImage(file);
  } catch (const console::Failure& failure) {
    Say(io.err, "torvanel-pix: " + file + ": " + failure.what);
    return kFailed;
  }
  if (command == "to-ansi") {
    if (!io.print_cells) return Output(io, ImageToAnsi(image)) ? kOk : kFailed;
    std::string reason;
    if (io.print_cells(image, reason)) return kOk;
    Say(io.err, "torvanel-pix: cannot print " + file + " here: " + reason);
    return kUsage;
  }
  if (!io.show) {
    Say(io.err, "torvanel-pix: show needs a terminal");
    return kUsage;
  }
  return io.show(image, file);
}

}  // namespace pix
