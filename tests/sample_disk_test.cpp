// The sample disk: its generated files match their sources, its texts have
// the DOS form, and its commands extract into the disk's own drives.
#include "tools/sample_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_menu.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;

const fs::path kSource = fs::path(TORVANEL_SOURCE_DIR) / "examples" / "disk-src";
const fs::path kDisk = fs::path(TORVANEL_SOURCE_DIR) / "examples" / "disk";
const fs::path kWindowsDisk = fs::path(TORVANEL_SOURCE_DIR) / "examples" / "disk-windows";

struct Program {
  const char* key;
  const char* folder;   // its files under disk-src/items
  const char* archive;  // on the disk
};
// Keys must run from 1 without a gap and in this order, because the extraction test turns a
// command's first digit into an index here: '3' - '1' is 2, the glyphs entry.
const std::vector<Program> kPrograms = {
    {"1", "tundra", "TUNDRA.TAR"}, {"2", "qv", "QV.TAR"},       {"3", "glyphs", "GLYPHS.TAR"},
    {"4", "marlin", "MARLIN.TAR"}, {"5", "bonus", "BONUS.TAR"}, {"6", "gratis", "GRATIS.TAR"},
};

std::string Read(const fs::path& path) { return ReadFile(path.string()); }

TEST(SampleDisk, ScreenImageIsBuiltFromItsSources) {
  const std::string image =
      tools::MakeScreenImage(Read(kSource / "screen.txt"), Read(kSource / "colours.txt"));
  // 80 columns by 25 rows at two bytes a cell make 4000.
  ASSERT_EQ(image.size(), 4000u);
  // Comparing inside EXPECT_TRUE keeps a mismatch down to the hint; EXPECT_EQ would print both
  // binary strings.
  EXPECT_TRUE(image == Read(kDisk / "SCREEN.PIX"))
      << "SCREEN.PIX is out of date: run scripts/make-sample-disk.sh";
}

TEST(SampleDisk, DescriptionsAreBuiltFromTheirSourcesInDosForm) {
  // Both maxima run over all the descriptions and are checked after the loop, so the long text and
  // the wide line may be in different files.
  std::size_t most_lines = 0;
  std::size_t longest_line = 0;
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.key);
    const std::string text = Read(kDisk / (std::string(program.key) + ".TXT"));
    EXPECT_TRUE(text == tools::MakeDosText(Read(kSource / "text" / (std::string(program.key) + ".txt"))))
        << "out of date: run scripts/make-sample-disk.sh";

    // CR LF line ends only, one Ctrl-Z at the very end, no other control code.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\x1a');
    std::size_t lines = 0;
    std::size_t length = 0;
    // The bound leaves out the last byte, so the closing Ctrl-Z is not taken for a stray control
    // code and text[i + 1] stays in range. In "ab\r\n\x1a" the letters give length 2, the CR at 2
    // closes the line and skips to 4, and the loop ends there.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte == '\r') {
        ASSERT_EQ(text[i + 1], '\n') << "at " << i;
        ++lines;
        longest_line = std::max(longest_line, length);
        length = 0;
        // Steps over the LF just checked. An LF without a CR before it gets no such skip and fails
        // the control code check below.
        ++i;
        continue;
      }
      EXPECT_GE(byte, 32u) << "control code " << int{byte} << " at " << i;
      EXPECT_NE(byte, 127u) << "at " << i;
      ++length;
    }
    // A remainder here is text between the last CR LF and the Ctrl-Z.
    EXPECT_EQ(length, 0u) << "the last line has no line end";
    most_lines = std::max(most_lines, lines);
  }
  // The disk shows both cuts of the viewer: lines past 23, columns past 76.
  EXPECT_GT(most_lines, 23u);
  EXPECT_GT(longest_line, 76u);
}

// `text` with every `from` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text. Turning "\n" into "\r\n" would otherwise find the
  // same LF again without end. `from` must not be empty, since an empty string is found at every
  // position, the end included.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The Windows disk's item commands: item.bat with each item's program and
// archive as the POSIX item command names them, with CR LF line ends.
TEST(SampleDisk, WindowsItemCommandsAreBuiltFromTheirTemplate) {
  // The template must have plain LF line ends, as a CR LF in it would become CR CR LF.
  const std::string source = ReplaceAll(Read(kSource / "item.bat"), "\n", "\r\n");
  // The end of the quoted script path with the space after it; what follows in the POSIX command
  // is the arguments.
  const std::string call = "EXTRACT.SH\" ";
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.key);
    const std::string posix = Read(kDisk / program.key);
    const std::size_t at = posix.find(call);
    ASSERT_NE(at, std::string::npos);
    // Extraction with >> splits at white space, so the first word after the call is the name and
    // the second the archive.
    std::istringstream named(posix.substr(at + call.size()));
    std::string name, archive;
    named >> name >> archive;
    EXPECT_EQ(archive, program.archive);
    std::string want = ReplaceAll(source, "@KEY@", program.key);
    want = ReplaceAll(want, "@NAME@", name);
    want = ReplaceAll(want, "@ARCHIVE@", program.archive);
    EXPECT_TRUE(Read(kWindowsDisk / (std::string(program.key) + ".BAT")) == want)
        << "out of date: run scripts/make-sample-disk.sh";
  }
}

// The files of a ustar archive, by name.
std::map<std::string, std::string> TarFiles(const std::string& tar) {
  std::map<std::string, std::string> files;
  std::size_t at = 0;
  // A ustar archive ends in zero blocks, so a header that starts with NUL is the end. The size
  // test also stops at a cut-off header.
  while (at + 512 <= tar.size() && tar[at] != '\0') {
    const std::string header = tar.substr(at, 512);
    // The explicit length 6 keeps the NUL in the expected string; without it the constructor would
    // stop at five characters.
    EXPECT_EQ(header.substr(257, 6), std::string("ustar\0", 6));
    // The name ends at the first NUL of the header. This holds for names shorter than the 100-byte
    // field; a full field would run on into the next one.
    const std::string name(header.c_str());
    // The size is octal text: "00000001750" is 1000 bytes.
    const std::size_t size = std::stoul(header.substr(124, 12), nullptr, 8);
    EXPECT_EQ(header[156], '0') << name << " is not a plain file";
    files[name] = tar.substr(at + 512, size);
    // File data is padded to whole 512-byte blocks. A size of 1000 gives (1000 + 511) / 512 = 2
    // blocks, so the next header is 512 + 1024 bytes on; an empty file takes its header alone.
    at += 512 + (size + 511) / 512 * 512;
  }
  return files;
}

TEST(SampleDisk, ArchivesHoldTheProgramsSources) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.archive);
    std::map<std::string, std::string> sources;
    for (const auto& entry : fs::directory_iterator(kSource / "items" / program.folder)) {
      sources[entry.path().filename().string()] = Read(entry.path());
    }
    // An empty folder would equal an archive with no files, and the comparison below would then
    // prove nothing.
    EXPECT_FALSE(sources.empty());
    EXPECT_TRUE(TarFiles(Read(kDisk / program.archive)) == sources)
        << "out of date: run scripts/make-sample-disk.sh";
  }
}

// Runs the interpreter on `line` in the current directory, its output
// thrown away; returns its exit status.
int RunQuietly(const std::string& line) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    // The whole line is one argument, so no shell splits or expands it before the interpreter sees
    // it. The cast gives the variadic list a terminator of pointer type.
    execl(TORVANEL_COMMAND, TORVANEL_COMMAND, "/C", line.c_str(), static_cast<char*>(nullptr));
    // Reached only if the exec fails. _exit leaves out the exit handlers and buffers inherited
    // from the test process, and 98 differs from the 0 and 1 the tests expect.
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test gets a fresh copy, so what one extracts is not there for the next. The tests name
// files relative to the current directory, meaning the copy, and reach the originals through
// kSource.
class DiskCopy : public ::testing::Test {
 protected:
  TempDir dir_;
  void SetUp() override { fs::copy(kDisk, dir_.path(), fs::copy_options::recursive); }
};

TEST_F(DiskCopy, CommandsAreExecutableScripts) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.key);
    EXPECT_EQ(access(program.key, X_OK), 0);
    EXPECT_EQ(ReadFile(program.key).substr(0, 10), "#!/bin/sh\n");
  }
}

TEST_F(DiskCopy, CommandsExtractIntoTheDrivesOfTheDisk) {
  struct Case {
    std::string line;
    std::string folder;  // where the files must arrive
  };
  // A path without a drive lands on c, with or without a leading backslash. The drive letter
  // becomes lower case while folder names keep theirs. Shell metacharacters must arrive literally,
  // and dots within a name, as in a..b, are no climb.
  const std::vector<Case> cases = {
      {"3 c:\\glyphs", "drives/c/glyphs"},
      {"1 D:\\Games\\Tundra\\", "drives/d/Games/Tundra"},
      {"2 \\qv", "drives/c/qv"},
      {"5 bonus", "drives/c/bonus"},
      {"4 c:\\my $dir & 'x' (y) {z} !%^~#=[]", "drives/c/my $dir & 'x' (y) {z} !%^~#=[]"},
      {"6 e:\\.\\a..b\\x.", "drives/e/./a..b/x."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(RunQuietly(c.line), 0);
    const Program& program = kPrograms[static_cast<std::size_t>(c.line[0] - '1')];
    for (const auto& entry : fs::directory_iterator(kSource / "items" / program.folder)) {
      // Only the program's own sources are looked for, so a surplus file in the folder would pass
      // unnoticed.
      const fs::path arrived = fs::path(c.folder) / entry.path().filename();
      EXPECT_TRUE(ReadFile(arrived.string()) == Read(entry.path())) << arrived;
    }
  }
}

TEST_F(DiskCopy, CommandsRefuseToClimbOutOfTheDisk) {
  // A ".." is refused even where the result would stay on the disk: a\b\.. is only a.
  const std::vector<std::string> lines = {"3 c:\\..\\..\\x", "3 ..", "3 c:..\\x", "3 a\\b\\..",
                                          "3 c:/up/../../x"};
  // The temporary directory's parent is shared with other programs: what
  // matters is that the commands leave it as it was.
  const fs::path outside = fs::path(dir_.path()).parent_path() / "x";
  // The error_code overloads do not throw for a missing path; they give false and a fixed minimum
  // time, so "missing before and after" compares equal.
  const auto state = [&] {
    std::error_code ignored;
    return std::make_pair(fs::exists(outside, ignored), fs::last_write_time(outside, ignored));
  };
  const auto outside_before = state();
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // Exactly 1: a failed exec (98) or a death by signal (-1) must not count as a refusal.
    EXPECT_EQ(RunQuietly(line), 1);
  }
  // The copy has no drives folder to begin with, so this also shows that the refusal comes before
  // any folder is made.
  EXPECT_FALSE(fs::exists("drives"));
  EXPECT_FALSE(fs::exists("x"));
  EXPECT_TRUE(state() == outside_before);
}

// The whole menu on the disk: the menu is the picture of SCREEN.PIX, and
// item 3 with its offered destination puts Glyphs on drive c.
TEST_F(DiskCopy, MenuRunsOnTheDisk) {
  ScopedEnv comspec("COMSPEC", TORVANEL_COMMAND);
  console::VirtualConsole vc;
  // No destination is typed after the y, only Return, so the files checked at the end come from
  // the offered one.
  vc.Pause().Keys(" ").Pause().Keys("M").Pause().Keys("3").Pause().Keys("y").Pause().Key("\r");
  vc.Pause().Key("\r").Pause().Keys("q");

  // The command's report goes to our standard output; keep the log clean.
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  const console::RunResult result = testing_support::RunProgram(vc, [] { app::RunMenu(); });
  // Standard output comes back before the checks, so that their failures are printed.
  dup2(saved, 1);
  close(saved);
  close(null);

  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
  const std::string pix = ReadFile("SCREEN.PIX");
  // The bytes are compared as unsigned, since a char above 127 may be negative. With both ends
  // given, std::equal is also false for a different length.
  const auto shows_menu = [&](const console::Screen::Memory& m) {
    return std::equal(m.begin(), m.end(), pix.begin(), pix.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  };
  EXPECT_TRUE(std::any_of(vc.waits().begin(), vc.waits().end(), shows_menu));
  EXPECT_TRUE(fs::exists("drives/c/glyphs/GLYPHS.EXE"));
}

TEST(SampleDiskSources, MistakesAreReportedWithTheirLine) {
  const std::string row(80, 'B');
  std::string good_colours = "legend B 1F white on blue\n";
  for (int i = 0; i < 25; ++i) good_colours += row + "\n";
  const std::string good_screen(25, '\n');
  // The unchanged pair must be accepted first; only then does a refusal below come from what the
  // case alters.
  ASSERT_EQ(tools::MakeScreenImage(good_screen, good_colours).size(), 4000u);

  struct Case {
    std::string screen, colours, message;
  };
  // The ill-formed bytes would decode to: c1 81 and e0 81 81 the letter A, ed a0 80 U+D800, f4 90
  // 80 80 U+110000. Cutting one byte off the colours drops the last line end, so the added B makes
  // a row of 81; cutting 81 drops the whole last row.
  const std::vector<Case> cases = {
      {std::string(24, '\n'), good_colours, "24 lines, not 25"},
      {std::string(81, 'x') + std::string(25, '\n'), good_colours, "characters line 1"},
      {"\xe2\x82\xac" + good_screen, good_colours, "U+20AC"},  // euro sign
      {"\t" + good_screen, good_colours, "U+0009"},
      // Only well-formed UTF-8: no overlong form of a letter, no surrogate,
      // nothing beyond U+10FFFF.
      {"\xc1\x81" + good_screen, good_colours, "characters line 1: not UTF-8"},
      {"\n\xe0\x81\x81" + good_screen.substr(1), good_colours, "characters line 2: not UTF-8"},
      {"\xed\xa0\x80" + good_screen, good_colours, "characters line 1: not UTF-8"},
      {"\xf4\x90\x80\x80" + good_screen, good_colours, "characters line 1: not UTF-8"},
      {"\xe2\x94" + good_screen, good_colours, "characters line 1: not UTF-8"},
      {good_screen, "legend B 1F\n" + good_colours, "twice"},
      {good_screen, "legend BB 1F\n", "legend line"},
      {good_screen, "legend C 1G\n", "hexadecimal"},
      {good_screen, good_colours + row + "\n", "26 rows"},
      {good_screen, good_colours.substr(0, good_colours.size() - 1) + "B\n", "exactly 80"},
      {good_screen, good_colours.substr(0, good_colours.size() - 81) + std::string(80, 'Z') + "\n",
       "'Z' is not in the legend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      tools::MakeScreenImage(c.screen, c.colours);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << "accepted";
    } catch (const console::Failure& error) {
      EXPECT_NE(error.what.find(c.message), std::string::npos) << error.what;
    }
  }

  // Characters become single code page bytes, each LF becomes CR LF, and the unfinished last line
  // gets a line end before the Ctrl-Z. The expected string is split after \x9c because the
  // hexadecimal escape would otherwise swallow the 1.
  EXPECT_EQ(tools::MakeDosText("£1 ►\n\nend"),
            "\x9c"
            "1 \x10\r\n\r\nend\r\n\x1a");
  // Text already in DOS form is refused, not given a second CR.
  EXPECT_THROW(tools::MakeDosText("a\r\n"), console::Failure);
  EXPECT_THROW(tools::MakeDosText("a\tb\n"), console::Failure);
  EXPECT_THROW(tools::MakeDosText("\xc0\xaf\n"), console::Failure);  // an overlong slash
}

}  // namespace
