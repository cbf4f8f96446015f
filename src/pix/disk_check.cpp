#include "pix/disk_check.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "app/menu_screen.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/dos_file.h"
#include "console/headless.h"
#include "console/plain_file.h"
#include "console/session.h"
#include "install/item.h"
#include "pix/image_file.h"
#include "pix/names.h"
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

namespace fs = std::filesystem;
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

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// What a symbolic link of the disk does: lead round in a loop, to nothing,
// or out of the disk.
struct Link {
  bool is_link = false;
  bool loop = false;
  bool dangling = false;
  bool outside = false;
  std::string target;  // where it leads, in full
};

Link LookAtLink(const std::string& name, const fs::path& disk) {
  Link link;
  std::error_code error;
  const fs::path path = PathOf(name);
  if (!fs::is_symlink(fs::symlink_status(path, error))) return link;
  link.is_link = true;
  const fs::path target = fs::canonical(path, error);
  if (error) {
    link.loop = error == std::errc::too_many_symbolic_link_levels;
    link.dangling = !link.loop;
    return link;
  }
  link.target = Utf8Of(target);
  if (!disk.empty()) {
    const auto [in_disk, in_target] = std::mismatch(disk.begin(), disk.end(), target.begin(), target.end());
    static_cast<void>(in_target);
    link.outside = in_disk != disk.end();
  }
  return link;
}

// The other files of the disk's directory whose names equal `found` apart
// from letter case, in byte order. (Where names ignore letter case, the
// name found may be spelt otherwise than the entry, which is the same
// file.)
std::vector<std::string> CaseTwins(const std::string& found) {
  std::vector<std::string> others;
#ifdef _WIN32
  // Windows' names ignore letter case: a directory holds no such pair.
  static_cast<void>(found);
#else
  std::error_code error;
  for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
    const std::string entry = Utf8Of(it->path().filename());
    std::error_code same_error;
    if (entry != found && SameIgnoringCase(entry, found) &&
        !fs::equivalent(it->path(), PathOf(found), same_error)) {
      others.push_back(entry);
    }
  }
  std::sort(others.begin(), others.end());
#endif
  return others;
}

#ifndef _WIN32
bool HasExecuteBit(const std::string& name) {
  std::error_code error;
  const fs::perms perms = fs::status(PathOf(name), error).permissions();
  return !error && (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
                       fs::perms::none;
}
#endif

// How the lines of a text file end, read as bytes up to its Ctrl-Z.
struct LineEnds {
  long lines_ended = 0;  // by a carriage return, with or without a line feed
  long lone_line_feeds = 0;
  long double_returns = 0;  // CR CR LF
  long first_double_return_line = 0;
};

LineEnds ScanLineEnds(const std::string& name) {
  LineEnds ends;
  console::PlainFile file(name);
  std::string buffer(64 * 1024, '\0');
  long line = 1;
  char before = 0;
  char before_that = 0;
  while (const std::size_t n = file.Read(buffer.data(), buffer.size())) {
    for (std::size_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == 26) return ends;
      if (c == '\n' && before != '\r') ++ends.lone_line_feeds;
      if (c == '\n' && before == '\r' && before_that == '\r' && ends.double_returns++ == 0) {
        ends.first_double_return_line = line - 2;
      }
      if (c == '\r') {
        ++line;
        ++ends.lines_ended;
      }
      before_that = before;
      before = c;
    }
  }
  return ends;
}

// The fix for lines that end wrongly, whatever mix of line ends they have:
// every line ends in exactly one CR before its LF.
std::string CrLfFix(const std::string& file) { return "sed -i 's/\\r*$/\\r/' " + file; }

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

#ifndef _WIN32
// The shells that read a script line by line, to which a CR before each
// line feed is part of the line.
bool IsShell(std::string_view program) {
  const std::size_t slash = program.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? program : program.substr(slash + 1);
  for (const char* shell : {"sh", "bash", "dash", "ksh", "mksh", "pdksh", "zsh", "ash", "posh", "yash"}) {
    if (base == shell) return true;
  }
  return false;
}
#endif

class DiskChecker {
 public:
  explicit DiskChecker(const DiskCheck& check) : check_(check) {
    std::error_code error;
    disk_path_ = fs::canonical(".", error);
    if (error) disk_path_.clear();
  }

  DiskReport Run() {
    CheckPicture();
    for (int item = 1; item <= kItems; ++item) CheckDescription(item);
    const CommandForms forms = check_.forms;
    report_.windows = forms == CommandForms::kWindows || (forms == CommandForms::kUsual && WindowsForm());
#ifdef _WIN32
    report_.windows = true;
#else
    report_.posix = forms != CommandForms::kWindows;
    if (report_.posix) CheckPosixCommands();
#endif
    if (report_.windows) CheckWindowsCommands();
    return report_;
  }

 private:
  // A file of the disk as the messages name it.
  std::string Shown(const std::string& name) const { return ShownName(JoinedPath(check_.dir, name)); }

  void Say(bool error, const std::string& name, const std::string& text) {
    report_.findings.push_back({error, Shown(name) + (error ? ": error: " : ": warning: ") + text});
  }

  // Of the whole disk, named as its directory.
  void SayOfDisk(bool error, const std::string& text) {
    const std::string disk = ShownName(check_.dir.empty() ? "." : check_.dir);
    report_.findings.push_back({error, disk + (error ? ": error: " : ": warning: ") + text});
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
    if (LookAtLink(name, disk_path_).loop) {
      return "fix: put the file itself in place of the link, which leads round in a loop";
    }
    const std::optional<FileStatus> status = StatusOf(name);
    if (status && status->kind == FileStatus::Kind::kDirectory) return "fix: make it a file, not a directory";
    if (status && status->kind == FileStatus::Kind::kOther) return "fix: make it a regular file";
#ifdef _WIN32
    return "fix: make it a file that you may read";
#else
    return "fix: make it a readable file: chmod a+r " + Shown(name);
#endif
  }

  // What the menu reads of a file that the disk holds as a link out of it,
  // and which file it takes of names that differ only in letter case.
  void CheckPlace(const std::string& name, const std::string& reader) {
    const Link link = LookAtLink(name, disk_path_);
    if (link.outside) {
      Say(false, name,
          "a symbolic link to " + ShownName(link.target) +
              ", outside the disk: a copy of the disk keeps the link, which then leads to nothing or to "
              "another file; fix: put the file itself in its place: cp --remove-destination " +
              ShownName(link.target) + " " + Shown(name));
    }
    const std::vector<std::string> twins = CaseTwins(name);
    if (twins.empty()) return;
    std::string others;
    for (std::size_t i = 0; i < twins.size(); ++i) {
      if (i > 0) others += i + 1 == twins.size() ? " and " : ", ";
      others += Shown(twins[i]);
    }
    Say(false, name,
        others + " beside it " + (twins.size() == 1 ? "differs" : "differ") + " only in letter case; " +
            reader + " reads " + Shown(name) +
            ", and a copy on a system that ignores letter case (Windows, a FAT disk) keeps only one of them; "
            "fix: remove " +
            others + ", or give " + (twins.size() == 1 ? "it" : "them") + " another name");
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
    if (failure) {
      const std::optional<FileStatus> status = StatusOf(*name);
      const bool short_file = status && status->kind == FileStatus::Kind::kRegular && status->size < 4000;
      Say(true, *name,
          Reason(*failure, "SCREEN.PIX") +
              "; the menu would end on its error screen after its loading line; " +
              (short_file ? "fix: save all 4,000 bytes of the picture, or convert it again with torvanel-pix "
                            "from-ansi"
                          : Unreadable(*name)));
      return;
    }
    CheckPlace(*name, "the menu");
    std::string warning;
    try {
      warning = PictureWarning(*name, Shown(*name));
    } catch (const console::Failure&) {
      // The menu has read it: nothing more to say.
    }
    if (!warning.empty()) Say(false, *name, warning);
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
    CheckPlace(*name, "the menu");
    const DescriptionLayout layout = LookAtDescription(*name);
    LineEnds line_ends;
    try {
      line_ends = ScanLineEnds(*name);
    } catch (const console::Failure&) {
      // The menu has read it: nothing more to say.
    }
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
    if (line_ends.lone_line_feeds > 0) {
      const bool mixed = line_ends.lines_ended > 0;
      Say(false, *name,
          std::string("line feeds without carriage returns") +
              (mixed ? " end " + console::Count(line_ends.lone_line_feeds, "line", "lines") +
                           ", among lines ended by CR LF; the menu joins each such line to the next"
                     : "; the menu shows the lines as one long line") +
              ", line feeds as \"" + AsShown("\n") + "\"; fix: " + CrLfFix(file) +
              ", which ends every line in CR LF whatever it ended in");
    }
    if (line_ends.double_returns > 0) {
      std::string more;
      if (line_ends.double_returns > 1) {
        more = " (" + std::to_string(line_ends.double_returns) + " such lines in all)";
      }
      Say(false, *name,
          "line " + std::to_string(line_ends.first_double_return_line) +
              " ends in CR CR LF, which the panel shows as the line and an empty one after it" + more +
              "; fix: " + CrLfFix(file) + ", which ends every line in CR LF whatever it ended in");
    }
    // Their fixes change the lines: the rest is told once they are done.
    if (utf8 || line_ends.lone_line_feeds > 0 || line_ends.double_returns > 0) return;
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
  void CheckPosixCommands() {
    bool any = false;
    for (int item = 1; item <= kItems; ++item) any = any || console::FindDosFile(std::to_string(item));
    if (!any) {
      // One line for what would be six alike.
      const bool windows = WindowsForm();
      SayOfDisk(true, std::string("the commands 1 to 6 are all missing") +
                          (windows ? " (the disk has the Windows commands alone)" : "") +
                          "; torvanel-command says \"Bad command or file name\" when any item is extracted; "
                          "fix: write them, even for items with no program (ones that say so)" +
                          (windows ? ", or check a disk made for Windows alone with --windows" : ""));
      return;
    }
    const bool may_run =
        check_.programs_may_run ? check_.programs_may_run() : command_lookup::ProgramsMayRun(".");
    if (!may_run) {
      SayOfDisk(true,
                std::string("its file system does not let programs run (it is mounted noexec), so "
                            "torvanel-command says \"Cannot run 1: ") +
                    command_lookup::kMountForbids +
                    "\", and so on, when any item is extracted; fix: copy the disk to a directory where "
                    "programs may run (one in your home directory, say), or mount it without noexec");
    }
    for (int item = 1; item <= kItems; ++item) CheckPosixCommand(item, may_run);
  }

  // What torvanel-command does with the item's command line.
  void CheckPosixCommand(int item, bool may_run) {
    const std::string name = std::to_string(item);
    const std::string bad =
        "torvanel-command says \"Bad command or file name\" when item " + name + " is extracted";
    if (const std::optional<std::string> found = command_lookup::FindIn("./", name)) {
      CheckPlace(found->substr(2), "torvanel-command");
      CheckProgram(found->substr(2));
      return;
    }
    const std::optional<std::string> on_path = command_lookup::FindOnPath(name);
    std::string instead;
    if (on_path) instead = " (here it runs " + ShownName(*on_path) + " from PATH instead)";
    if (const std::optional<std::string> entry = console::FindDosFile(name)) {
      const std::optional<FileStatus> status = StatusOf(*entry);
      if (!status && LookAtLink(*entry, disk_path_).loop) {
        Say(true, *entry,
            "a symbolic link that leads round in a loop; " + bad + instead +
                "; fix: put the command itself in place of the link");
      } else if (!status) {
        Say(true, *entry, "a link to nothing; " + bad + instead + "; fix: make it the command itself");
      } else if (status->kind != FileStatus::Kind::kRegular) {
        Say(true, *entry,
            std::string(status->kind == FileStatus::Kind::kDirectory ? "a directory" : "not a regular file") +
                "; " + bad + instead + "; fix: make it an executable file");
      } else if (!may_run && HasExecuteBit(*entry)) {
        // Told once for the disk; what else the command holds is told too.
        CheckPlace(*entry, "torvanel-command");
        CheckProgram(*entry);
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
          "not on the disk; torvanel-command runs " + ShownName(*on_path) +
              " from PATH here, which readers will not have; fix: put the command on the disk");
      return;
    }
    Say(true, name,
        "missing; " + bad + "; fix: write it, even for an item with no program (one that says so)");
  }

  // Whether the system can start the command: a program, or a script whose
  // first line names an interpreter that is there, and that it reads as
  // meant.
  void CheckProgram(const std::string& name) {
    std::string head(64 * 1024, '\0');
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
    // The system reads the first line (at most 256 bytes) as the
    // interpreter and at most one argument, all the rest after the blanks
    // that follow the interpreter; only spaces and tabs end a word.
    const std::size_t line_end = head.find('\n');
    std::string line = head.substr(2, std::min({line_end, head.size(), std::size_t{256}}) - 2);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    const std::string interpreter = line.substr(start, end - start);
    const std::string argument = line.substr(std::min(line.find_first_not_of(" \t", end), line.size()));
    const std::string lf_alone = "fix: end its lines with LF alone: sed -i 's/\\r$//' " + Shown(name);
    if (!line.empty() && line.back() == '\r') {
      if (argument.empty()) {
        Say(true, name,
            "its first line ends in a carriage return, so the system looks for the interpreter \"" +
                Printable(interpreter.substr(0, interpreter.size() - 1)) + "\" with a CR after it; " +
                cannot + "No such file or directory\"; " + lf_alone);
      } else {
        Say(true, name,
            "its first line ends in a carriage return, which the system gives " + Printable(interpreter) +
                " as part of its argument \"" + Printable(argument.substr(0, argument.size() - 1)) +
                "\", so the command fails; " + lf_alone);
      }
      return;
    }
    if (interpreter.empty() || !command_lookup::IsExecutableFile(interpreter)) {
      Say(true, name,
          "its first line names the interpreter \"" + Printable(interpreter) + "\", which is not there; " +
              cannot + "No such file or directory\"; fix: name one that is, such as #!/bin/sh");
      return;
    }
    // env runs the program its argument names, found on PATH.
    std::string program = interpreter;
    const std::size_t slash = interpreter.rfind('/');
    if (interpreter.substr(slash == std::string::npos ? 0 : slash + 1) == "env" && !argument.empty()) {
      program.clear();
      if (argument.rfind("-S", 0) == 0) {
        // -S splits the argument into words: the first that is no option
        // and no setting is the program.
        std::string_view rest = std::string_view(argument).substr(2);
        while (!rest.empty()) {
          const std::size_t from = std::min(rest.find_first_not_of(" \t"), rest.size());
          rest.remove_prefix(from);
          const std::string_view word = rest.substr(0, rest.find_first_of(" \t"));
          rest.remove_prefix(word.size());
          if (!word.empty() && word[0] != '-' && word.find('=') == std::string_view::npos) {
            program = std::string(word);
            break;
          }
        }
      } else if (argument[0] != '-' && argument.find('=') == std::string::npos) {
        program = argument;
      }
      if (!program.empty() && !command_lookup::FindProgram(program)) {
        Say(true, name,
            "its first line runs \"" + Printable(program) + "\" through " + Printable(interpreter) +
                ", and no program of that name is on PATH here; env says \"" + Printable(program) +
                ": No such file or directory\" when item " + name +
                " is extracted; fix: name an interpreter that is there, such as #!/bin/sh");
        return;
      }
    }
    if (IsShell(program) && line_end != std::string::npos &&
        head.find("\r\n", line_end) != std::string::npos) {
      Say(true, name,
          "its lines after the first end in CR LF, and the shell takes each CR as part of its line, so its "
          "commands fail (\"Syntax error\", or names with a CR at the end); " +
              lf_alone);
    }
  }
#endif

  // What cmd.exe does with the item's command line.
  void CheckWindowsCommands() {
    if (!WindowsForm()) {
      // One line for what would be six alike.
      SayOfDisk(
          true,
          "the commands 1.BAT to 6.BAT are all missing; on Windows cmd.exe says \"'1' is not recognized "
          "as an internal or external command\", and so on, when any item is extracted; fix: write "
          "them, even for items with no program (ones that say so)");
      return;
    }
    for (int item = 1; item <= kItems; ++item) CheckWindowsCommand(item);
  }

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
      Say(true, *name,
          LookAtLink(*name, disk_path_).loop
              ? "a symbolic link that leads round in a loop; cmd.exe cannot run it; fix: put the batch file "
                "itself in place of the link"
              : "not a file; cmd.exe cannot run it; fix: make it a batch file");
      return;
    }
    CheckPlace(*name, "this check");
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
            "line feeds without carriage returns; cmd.exe may then miss the labels of goto and call; fix: " +
                CrLfFix(Shown(*name)) + ", which ends every line in CR LF whatever it ended in");
        break;
      }
    }
  }

  const DiskCheck& check_;
  fs::path disk_path_;
  DiskReport report_;
};

}  // namespace

DiskReport CheckDisk(const DiskCheck& check) { return DiskChecker(check).Run(); }

}  // namespace pix
