#include "pix/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pix/image_file.h"

#ifndef TORVANEL_VERSION
#define TORVANEL_VERSION "unknown"
#endif

namespace pix {

namespace {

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
    "Exit status: 0 done (check: usable), 1 bad input (check: not usable),\n"
    "2 bad arguments or no terminal to show on.\n";

void Say(std::FILE* to, const std::string& line) {
  std::fputs(line.c_str(), to);
  std::fputc('\n', to);
  std::fflush(to);
}

int Usage(const PixIo& io, const std::string& problem) {
  Say(io.err, "torvanel-pix: " + problem);
  Say(io.err, "Try 'torvanel-pix --help'.");
  return kUsage;
}

// Writes all of `bytes`; false on an error.
bool WriteAll(int fd, const void* bytes, std::size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = ::write(fd, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteStream(std::FILE* to, const void* bytes, std::size_t count) {
  return std::fwrite(bytes, 1, count, to) == count && std::fflush(to) == 0;
}

int FromAnsi(const std::string& input, const std::string& output, bool utf8, const PixIo& io) {
  if (output.empty() && io.out_is_terminal) {
    Say(io.err, "torvanel-pix: not writing a screen image to a terminal; use -o FILE or redirect the output");
    return kUsage;
  }
  AnsiFileResult result;
  std::string problem;
  if (!ConvertAnsiFile(input, result, problem, utf8)) {
    Say(io.err, "torvanel-pix: " + input + ": " + problem);
    return kFailed;
  }
  if (result.sauce.ice_colours && result.used_bit7) {
    Say(io.err, "torvanel-pix: " + input +
                    ": note: iCE colours; the menu shows bright backgrounds (attribute bit 7) blinking");
  }
  if (result.unmapped > 0) {
    Say(io.err, "torvanel-pix: " + input + ": note: " + std::to_string(result.unmapped) +
                    " characters have no code page 437 glyph or are not UTF-8; drawn as '?'");
  }
  if (output.empty()) {
    if (!WriteStream(io.out, result.image.data(), result.image.size())) {
      Say(io.err, "torvanel-pix: cannot write the image: " + std::string(std::strerror(errno)));
      return kFailed;
    }
    return kOk;
  }
  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    Say(io.err, "torvanel-pix: " + output + ": " + std::strerror(errno));
    return kFailed;
  }
  const bool written = WriteAll(fd, result.image.data(), result.image.size());
  const int saved = errno;
  if (::close(fd) != 0 || !written) {
    Say(io.err, "torvanel-pix: " + output + ": " + std::strerror(written ? errno : saved));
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
    if (!options_end && (a == "--help" || a == "-h")) {
      std::fputs(kHelp, io.out);
      std::fflush(io.out);
      return kOk;
    }
    if (!options_end && a == "--version") {
      Say(io.out, "torvanel-pix " TORVANEL_VERSION);
      return kOk;
    }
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
      return Usage(io, "unknown option '" + a + "'");
    } else if (command.empty()) {
      command = a;
    } else {
      files.push_back(a);
    }
  }
  if (command.empty()) return Usage(io, "no command given");
  const bool known = command == "show" || command == "from-ansi" || command == "to-ansi" || command == "check";
  if (!known) return Usage(io, "unknown command '" + command + "'");
  if (files.size() != 1) return Usage(io, command + " takes one file");
  if (have_output && command != "from-ansi") return Usage(io, "-o belongs to from-ansi");
  if (utf8 && command != "from-ansi") return Usage(io, "--utf8 belongs to from-ansi");
  const std::string& file = files[0];

  if (command == "from-ansi") return FromAnsi(file, output, utf8, io);

  if (command == "check") {
    const Verdict verdict = CheckImage(file);
    Say(io.out, file + ": " + verdict.text);
    return verdict.usable ? kOk : kFailed;
  }

  Image image;
  std::string problem;
  if (!ReadImage(file, image, problem)) {
    Say(io.err, "torvanel-pix: " + file + ": " + problem);
    return kFailed;
  }
  if (command == "to-ansi") {
    const std::string text = ImageToAnsi(image);
    if (!WriteStream(io.out, text.data(), text.size())) {
      Say(io.err, "torvanel-pix: cannot write: " + std::string(std::strerror(errno)));
      return kFailed;
    }
    return kOk;
  }
  if (!io.show) {
    Say(io.err, "torvanel-pix: show needs a terminal");
    return kUsage;
  }
  return io.show(image, file);
}

}  // namespace pix
