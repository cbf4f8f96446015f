#include "pix/disk_check.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "app/menu_screen.h"
#include "cli/program.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/dos_file.h"
#include "console/headless.h"
#include "console/plain_file.h"
#include "console/session.h"
#include "install/item.h"
#ifndef _WIN32
#include "tools/command_lookup.h"
#endif

namespace pix {

int DiskReport::errors() const {
  return static_cast<int>(
      std::count_if(findings.begin(), findings.end(), [](const auto& f) { return f.error; }));
}

int DiskReport::warnings() const { return static_cast<int>(findings.size()) - errors(); }

namespace {

using console::FileStatus;

constexpr int kItems = 6;

// Runs one of the menu's own readers in a session of the console with no
// display, as the menu runs it; what it fails with, if it fails. The item
// viewer is answered N.
std::optional<console::Failure> AsTheMenuReads(const std::function<void()>& read) {
  console::Headless display("N");
  console::Session session(display);
  try {
    session.Run(read);
  } catch (const console::Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

// What a failure of the menu's reader says, without the file's name before
// it.
std::string Reason(const console::Failure& failure, std::string_view name) {
  const std::size_t colon = failure.what.find(": ");
  if (colon != std::string::npos && SameIgnoringCase(std::string_view(failure.what).substr(0, colon), name)) {
    return failure.what.substr(colon + 2);
  }
  return failure.what;
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Bytes as the menu shows them: each byte's glyph, in UTF-8; at most `most`
// of them, then "...".
std::string AsShown(std::string_view bytes, std::size_t most = 24) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    text += console::GlyphUtf8(static_cast<std::uint8_t>(bytes[i]));
  }
  if (bytes.size() > most) text += "...";
  return text;
}

// UTF-8 text fit to show: control characters as '?'.
std::string Printable(std::string_view utf8) {
  std::string text;
  std::string_view rest = utf8;
  while (!rest.empty()) {
    const console::Utf8Step step = console::FrontCharacter(rest);
    const std::size_t length = std::max<std::size_t>(step.length, 1);
    const char32_t c = step.character;
    if (step.kind == console::Utf8Step::Kind::kDone && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      text.append(rest.substr(0, length));
    } else {
      text += '?';
    }
    rest.remove_prefix(std::min(length, rest.size()));
  }
  return text;
}

// The word around `at` (up to the spaces on either side, at most 16 bytes
// each way).
std::string_view WordAround(std::string_view line, std::size_t at) {
  std::size_t from = line.rfind(' ', at);
  from = from == std::string_view::npos ? 0 : from + 1;
  from = std::max(from, at > 16 ? at - 16 : 0);
  std::size_t to = line.find(' ', at);
  to = std::min({to, line.size(), at + 16});
  return line.substr(from, to - from);
}

// What a description holds that the panel would show wrongly.
struct DescriptionLayout {
  // UTF-8: valid, with characters of more than one byte; the first such.
  bool utf8_valid = true;
  bool utf8_wide = false;
  std::string utf8_word;
  char32_t utf8_first = 0;
  bool lone_line_feeds = false;
  long lines = 0;
  // Lines whose text goes on past column 76, the first one and its cut.
  long long_lines = 0;
  long first_long_line = 0;
  std::size_t first_long_width = 0;
  std::string first_long_cut;
  // Lines past line 23 with text: the first and the last.
  long first_hidden = 0;
  long last_hidden = 0;
  std::string first_hidden_text;
  // Control bytes shown as glyphs: how many, the first and its line.
  long controls = 0;
  long first_control_line = 0;
  std::uint8_t first_control = 0;
};

void LookForUtf8(std::string_view line, bool cut_short, DescriptionLayout& layout) {
  console::Utf8Decoder decoder;
  for (std::size_t i = 0; i < line.size() && layout.utf8_valid; ++i) {
    const console::Utf8Step step = decoder.Feed(static_cast<std::uint8_t>(line[i]));
    if (step.kind == console::Utf8Step::Kind::kInvalid) {
      layout.utf8_valid = false;
    } else if (step.kind == console::Utf8Step::Kind::kDone && step.length > 1 && !layout.utf8_wide) {
      layout.utf8_wide = true;
      layout.utf8_first = step.character;
      layout.utf8_word = std::string(WordAround(line, i + 1 - step.length));
    }
  }
  // A character cut off by the end of a line that was not read whole is
  // no fault of the file.
  if (decoder.held() > 0 && !cut_short) layout.utf8_valid = false;
}

// Reads the description's lines as the menu does (the console's DOS text
// file reader), all of them, to see what the panel would show wrongly.
DescriptionLayout LookAtDescription(const std::string& name) {
  DescriptionLayout layout;
  console::DosFile file;
  file.OpenForLines(name);
  do {
    const std::string line = file.ReadLine(console::kMaxLineKept);
    ++layout.lines;
    if (line.find('\n') != std::string::npos) layout.lone_line_feeds = true;
    LookForUtf8(line, line.size() == console::kMaxLineKept, layout);
    if (layout.lines <= install::kDescriptionLines) {
      const std::string_view shown = std::string_view(line).substr(0, install::kDescriptionColumns);
      if (line.size() > install::kDescriptionColumns && !Blank(line.substr(install::kDescriptionColumns))) {
        if (layout.long_lines++ == 0) {
          layout.first_long_line = layout.lines;
          layout.first_long_width = line.size();
          layout.first_long_cut = line.substr(install::kDescriptionColumns);
        }
      }
      for (const char c : shown) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Line feeds are told of on their own.
        if ((byte >= 1 && byte < 32 && byte != 10) || byte == 127) {
          if (layout.controls++ == 0) {
            layout.first_control_line = layout.lines;
            layout.first_control = byte;
          }
        }
      }
    } else if (!Blank(line)) {
      if (layout.first_hidden == 0) {
        layout.first_hidden = layout.lines;
        layout.first_hidden_text = line;
      }
      layout.last_hidden = layout.lines;
    }
  } while (!file.AtEnd());
  return layout;
}

std::string ByteName(std::uint8_t byte) {
  std::string name = "byte " + std::to_string(byte);
  if (byte == 9) name += " (a tab)";
  if (byte == 27) name += " (Escape)";
  return name;
}

class DiskChecker {
 public:
  DiskChecker(CommandForms forms, std::string prefix) : forms_(forms), prefix_(std::move(prefix)) {}

  DiskReport Run() {
    CheckPicture();
    for (int item = 1; item <= kItems; ++item) CheckDescription(item);
    report_.windows = forms_ == CommandForms::kWindows || (forms_ == CommandForms::kUsual && WindowsForm());
#ifdef _WIN32
    report_.windows = true;
#else
    report_.posix = forms_ != CommandForms::kWindows;
    if (report_.posix) {
      for (int item = 1; item <= kItems; ++item) CheckPosixCommand(item);
    }
#endif
    if (report_.windows) {
      for (int item = 1; item <= kItems; ++item) CheckWindowsCommand(item);
    }
    return report_;
  }

 private:
  // A file of the disk as the messages name it.
  std::string Shown(const std::string& name) const {
    const std::string path = prefix_ + name;
    const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte >= 0x80 || (byte > 32 && byte != 127 &&
                              std::string_view("'\"\\$`!*?[]{}()<>|&;#~").find(c) == std::string_view::npos);
    });
    return plain ? path : cli::Quoted(path);
  }

  void Say(bool error, const std::string& name, const std::string& text) {
    report_.findings.push_back({error, Shown(name) + (error ? ": error: " : ": warning: ") + text});
  }

  // The Windows form is checked where its commands are on the disk.
  static bool WindowsForm() {
    for (int item = 1; item <= kItems; ++item) {
      if (FindWindowsCommand(item)) return true;
    }
    return false;
  }

  static std::optional<std::string> FindWindowsCommand(int item) {
    // In the order cmd.exe tries them (PATHEXT).
    for (const char* extension : {".COM", ".EXE", ".BAT", ".CMD"}) {
      if (auto name = console::FindDosFile(std::to_string(item) + extension)) return name;
    }
    return std::nullopt;
  }

  static std::optional<FileStatus> StatusOf(const std::string& name) {
    try {
      return console::StatusOf(name);
    } catch (const console::Failure&) {
      return std::nullopt;
    }
  }

  // What to do about a file the menu cannot read.
  std::string Unreadable(const std::string& name) const {
    const std::optional<FileStatus> status = StatusOf(name);
    if (status && status->kind == FileStatus::Kind::kDirectory) return "fix: make it a file, not a directory";
    if (status && status->kind == FileStatus::Kind::kOther) return "fix: make it a regular file";
    return "fix: make it a readable file: chmod a+r " + Shown(name);
  }

  void CheckPicture() {
    const std::optional<std::string> name = console::FindDosFile("SCREEN.PIX");
    if (!name) {
      Say(true, "SCREEN.PIX",
          "missing; the menu would make it empty and end on its error screen; fix: draw the menu and convert "
          "it with torvanel-pix from-ansi");
      return;
    }
    const std::optional<console::Failure> failure = AsTheMenuReads(app::LoadMenuScreen);
    if (!failure) return;
    const std::optional<FileStatus> status = StatusOf(*name);
    const bool short_file = status && status->kind == FileStatus::Kind::kRegular && status->size < 4000;
    Say(true, *name,
        Reason(*failure, "SCREEN.PIX") + "; the menu would end on its error screen after its loading line; " +
            (short_file
                 ? "fix: save all 4,000 bytes of the picture, or convert it again with torvanel-pix from-ansi"
                 : Unreadable(*name)));
  }

  void CheckDescription(int item) {
    const std::string key = std::to_string(item);
    const std::string dos = key + ".TXT";
    const std::string ends = "; key " + key + " would end the menu on its error screen; ";
    const std::optional<std::string> name = console::FindDosFile(dos);
    if (!name) {
      Say(true, dos,
          "missing" + ends +
              "fix: write it, even for an item with no program (\"No program on this disk.\")");
      return;
    }
    if (const auto failure = AsTheMenuReads([&key] { install::ShowItem(key); })) {
      const std::optional<FileStatus> status = StatusOf(*name);
      const bool read = status && status->kind == FileStatus::Kind::kRegular &&
                        failure->what.find("no line to read") != std::string::npos;
      Say(true, *name,
          Reason(*failure, dos) + ends +
              (read ? "fix: write at least one line before any Ctrl-Z" : Unreadable(*name)));
      return;
    }
    const DescriptionLayout layout = LookAtDescription(*name);
    const std::string file = Shown(*name);
    const bool utf8 = layout.utf8_valid && layout.utf8_wide;
    if (utf8) {
      const std::string seen =
          layout.utf8_first == 0xFEFF
              ? "it starts with a byte order mark, shown as \"" + AsShown("\xEF\xBB\xBF") + "\""
              : "\"" + Printable(layout.utf8_word) + "\" shows as \"" + AsShown(layout.utf8_word) + "\"";
      Say(false, *name,
          "looks like UTF-8 (" + seen +
              "); the menu shows code page 437; fix: iconv -f UTF-8 -t CP437//TRANSLIT " + file + " > " +
              file + ".new && mv " + file + ".new " + file);
    }
    if (layout.lone_line_feeds) {
      Say(false, *name,
          "line feeds without carriage returns; the menu shows the lines as one long line, line feeds as \"" +
              AsShown("\n") + "\"; fix: unix2dos " + file + ", or sed -i 's/$/\\r/' " + file);
    }
    // Their fixes change the lines: the rest is told once they are done.
    if (utf8 || layout.lone_line_feeds) return;
    const std::string columns = std::to_string(install::kDescriptionColumns);
    if (layout.long_lines > 0) {
      const std::string width = layout.first_long_width >= console::kMaxLineKept
                                    ? "beyond column " + std::to_string(console::kMaxLineKept)
                                    : "to column " + std::to_string(layout.first_long_width);
      std::string more;
      if (layout.long_lines > 1) more = " (" + std::to_string(layout.long_lines) + " lines in all)";
      Say(false, *name,
          "line " + std::to_string(layout.first_long_line) + " runs " + width + ", past the panel's " +
              columns + ", so \"" + AsShown(layout.first_long_cut) + "\" is cut" + more +
              "; fix: end lines by column " + columns);
    }
    if (layout.first_hidden > 0) {
      const std::string lines = std::to_string(install::kDescriptionLines);
      const std::string hidden = layout.first_hidden == layout.last_hidden
                                     ? "line " + std::to_string(layout.first_hidden) + " is"
                                     : "lines " + std::to_string(layout.first_hidden) + " to " +
                                           std::to_string(layout.last_hidden) + " are";
      Say(false, *name,
          std::to_string(layout.lines) + " lines, past the panel's " + lines + ", so " + hidden +
              " not shown (from \"" + AsShown(layout.first_hidden_text) + "\"); fix: say it in " + lines +
              " lines");
    }
    if (layout.controls > 0) {
      std::string more;
      if (layout.controls > 1) more = " (" + std::to_string(layout.controls) + " such bytes in all)";
      Say(false, *name,
          "line " + std::to_string(layout.first_control_line) + " holds " + ByteName(layout.first_control) +
              ", which the panel shows as the glyph \"" +
              AsShown(std::string(1, static_cast<char>(layout.first_control))) + "\"" + more +
              "; fix: use spaces and printable characters");
    }
  }

#ifndef _WIN32
  // What torvanel-command does with the item's command line.
  void CheckPosixCommand(int item) {
    const std::string name = std::to_string(item);
    const std::string bad =
        "torvanel-command says \"Bad command or file name\" when item " + name + " is extracted";
    if (const std::optional<std::string> found = command_lookup::FindIn("./", name)) {
      CheckProgram(found->substr(2));
      return;
    }
    const std::optional<std::string> on_path = command_lookup::FindOnPath(name);
    std::string instead;
    if (on_path) instead = " (here it runs " + *on_path + " from PATH instead)";
    if (const std::optional<std::string> entry = console::FindDosFile(name)) {
      const std::optional<FileStatus> status = StatusOf(*entry);
      if (!status) {
        Say(true, *entry, "a link to nothing; " + bad + instead + "; fix: make it the command itself");
      } else if (status->kind != FileStatus::Kind::kRegular) {
        Say(true, *entry,
            std::string(status->kind == FileStatus::Kind::kDirectory ? "a directory" : "not a regular file") +
                "; " + bad + instead + "; fix: make it an executable file");
      } else {
        Say(true, *entry,
            "not executable; torvanel-command passes it by and says \"Bad command or file name\", as for a "
            "missing command" +
                instead + "; fix: chmod +x " + Shown(*entry));
      }
      return;
    }
    if (on_path) {
      Say(true, name,
          "not on the disk; torvanel-command runs " + *on_path +
              " from PATH here, which readers will not have; fix: put the command on the disk");
      return;
    }
    Say(true, name,
        "missing; " + bad + "; fix: write it, even for an item with no program (one that says so)");
  }

  // Whether the system can start the command: a program, or a script whose
  // first line names an interpreter that is there.
  void CheckProgram(const std::string& name) {
    std::string head(256, '\0');
    try {
      console::PlainFile file(name);
      head.resize(file.ReadFull(head.data(), head.size()));
    } catch (const console::Failure&) {
      return;  // executable, not readable: a program may still run
    }
    const std::string cannot = "torvanel-command says \"Cannot run " + name + ": ";
    if (head.rfind("#!", 0) != 0) {
      if (head.rfind("\x7f"
                     "ELF",
                     0) == 0)
        return;
      Say(true, name,
          "neither a program nor a script that starts with #!; " + cannot +
              "Exec format error\"; fix: start it with a line such as #!/bin/sh");
      return;
    }
    const std::size_t start = head.find_first_not_of(" \t", 2);
    const std::size_t end = head.find_first_of(" \t\n", start == std::string::npos ? head.size() : start);
    const std::string interpreter = start == std::string::npos ? "" : head.substr(start, end - start);
    if (!interpreter.empty() && interpreter.back() == '\r') {
      Say(true, name,
          "its first line ends in a carriage return, so the system looks for the interpreter \"" +
              Printable(interpreter.substr(0, interpreter.size() - 1)) + "\" with a CR after it; " + cannot +
              "No such file or directory\"; fix: end its lines with LF alone: sed -i 's/\\r$//' " +
              Shown(name));
    } else if (interpreter.empty() || !command_lookup::IsExecutableFile(interpreter)) {
      Say(true, name,
          "its first line names the interpreter \"" + Printable(interpreter) + "\", which is not there; " +
              cannot + "No such file or directory\"; fix: name one that is, such as #!/bin/sh");
    }
  }
#endif

  // What cmd.exe does with the item's command line.
  void CheckWindowsCommand(int item) {
    const std::string key = std::to_string(item);
    const std::optional<std::string> name = FindWindowsCommand(item);
    if (!name) {
      Say(true, key + ".BAT",
          "missing; on Windows cmd.exe says \"'" + key +
              "' is not recognized as an internal or external command\" when item " + key +
              " is extracted; fix: write it, even for an item with no program (one that says so)");
      return;
    }
    const std::optional<FileStatus> status = StatusOf(*name);
    if (!status || status->kind != FileStatus::Kind::kRegular) {
      Say(true, *name, "not a file; cmd.exe cannot run it; fix: make it a batch file");
      return;
    }
    const std::string extension = name->substr(name->size() - 4);
    if (!SameIgnoringCase(extension, ".BAT") && !SameIgnoringCase(extension, ".CMD")) return;
    std::string text(64 * 1024, '\0');
    try {
      console::PlainFile file(*name);
      text.resize(file.ReadFull(text.data(), text.size()));
    } catch (const console::Failure& failure) {
      Say(true, *name, failure.what + "; cmd.exe cannot read it; " + Unreadable(*name));
      return;
    }
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
      if (at == 0 || text[at - 1] != '\r') {
        Say(false, *name,
            "line feeds without carriage returns; cmd.exe may then miss the labels of goto and call; fix: "
            "unix2dos " +
                Shown(*name));
        break;
      }
    }
  }

  CommandForms forms_;
  std::string prefix_;
  DiskReport report_;
};

}  // namespace

DiskReport CheckDisk(CommandForms forms, const std::string& prefix) {
  return DiskChecker(forms, prefix).Run();
}

}  // namespace pix
