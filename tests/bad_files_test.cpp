// Bad files on the disk: a menu picture or a description that is a FIFO, a
// directory, a device, a dangling or looping symbolic link, unreadable,
// binary, or named in another letter case. The whole program runs on each
// and must end either with the right display or on the error screen with
// status 1 - never hang, crash or change a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/run_menu.h"
#include "test_support.h"

using namespace console;
using testing_support::Forbidden;
using testing_support::LastScreen;
using testing_support::NotRefused;
using testing_support::ReadFile;
using testing_support::RowText;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

// Every entry below the current directory as lstat sees it, with the bytes of
// regular files, so that a run can be shown to have changed nothing.
struct Entry {
  unsigned mode;
  long long size;
  long long mtime_ns;
  std::string content;  // regular files: bytes; links: the target
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

Snapshot TakeSnapshot() {
  Snapshot snapshot;
  for (auto it = fs::recursive_directory_iterator(".", fs::directory_options::none);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    Entry e{st.st_mode, static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, ""};
    if (S_ISREG(st.st_mode)) {
      e.content = ReadFile(path);
    } else if (S_ISLNK(st.st_mode)) {
      e.content = fs::read_symlink(path).string();
    }
    snapshot[path] = e;
  }
  return snapshot;
}

std::string Image(std::size_t size) {
  std::string image;
  for (std::size_t i = 0; image.size() < size; ++i) image += static_cast<char>((i * 37 + 11) % 256);
  return image;
}

void MakeFifo(const char* path) { ASSERT_EQ(mkfifo(path, 0644), 0); }
void Link(const std::string& target, const char* path) { fs::create_symlink(target, path); }

// /proc/self/mem is a regular file whose first page cannot be read: a read
// error on a file that opens.
const char* kReadError = "/proc/self/mem";

struct Outcome {
  RunResult result;
  std::vector<Screen::Memory> waits;
};

// The message alone on row 1, everything else blank light grey on black,
// the output position at the start of row 2.
void ExpectErrorScreen(const RunResult& r) {
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.cleared);  // the error screen stays to be read
  const Screen& s = LastScreen();
  EXPECT_EQ(RowText(s, 1), testing_support::ErrorRow());
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(RowText(s, row), std::string(80, ' '));
  EXPECT_EQ(s.AttrAt(25, 80), 0x07);
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.column(), 1);
}

// ---- The menu picture ----

enum class Expect { kShown, kError };

struct ImageCase {
  const char* name;
  std::function<void()> setup;  // makes SCREEN.PIX (or not)
  Expect expect;
  const char* why;                                  // what the error screen's end says on standard error
  std::optional<Forbidden> refused = std::nullopt;  // what the case needs the system to refuse
  bool needs_proc = false;
  bool creates_empty = false;  // a missing picture is left behind empty
};

std::vector<ImageCase> ImageCases() {
  auto plain = [](std::size_t size) { return [size] { WriteFile("SCREEN.PIX", Image(size)); }; };
  auto stored = [](std::size_t size) {
    return [size] {
      fs::create_directory("store");
      WriteFile("store/image", Image(size));
      Link("store/image", "SCREEN.PIX");
    };
  };
  return {
      {"Missing", [] {}, Expect::kError, "SCREEN.PIX: missing; an empty one was made in its place",
       std::nullopt, false, true},
      {"Empty", plain(0), Expect::kError, "SCREEN.PIX: empty, a menu picture needs 4,000 bytes"},
      {"OneCell", plain(2), Expect::kError, "SCREEN.PIX: 2 bytes, a menu picture needs 4,000"},
      {"ShortByOne", plain(3999), Expect::kError, "SCREEN.PIX: 3,999 bytes, a menu picture needs 4,000"},
      {"Exactly4000Bytes", plain(4000), Expect::kShown, ""},
      {"Longer4001Bytes", plain(4001), Expect::kShown, ""},
      {"Longer9000Bytes", plain(9000), Expect::kShown, ""},
      {"Fifo", [] { MakeFifo("SCREEN.PIX"); }, Expect::kError, "SCREEN.PIX: not a regular file"},
      {"Directory", [] { fs::create_directory("SCREEN.PIX"); }, Expect::kError,
       "SCREEN.PIX: a directory, not a file"},
      {"DanglingSymlinkIsNotCreatedThrough", [] { Link("store/none.pix", "SCREEN.PIX"); }, Expect::kError,
       "SCREEN.PIX: No such file or directory"},
      {"SymlinkLoop", [] { Link("SCREEN.PIX", "SCREEN.PIX"); }, Expect::kError,
       "SCREEN.PIX: Too many levels of symbolic links"},
      {"SymlinkToEmpty", stored(0), Expect::kError, "SCREEN.PIX: empty, a menu picture needs 4,000 bytes"},
      {"SymlinkTo3999Bytes", stored(3999), Expect::kError,
       "SCREEN.PIX: 3,999 bytes, a menu picture needs 4,000"},
      {"SymlinkTo1Byte", stored(1), Expect::kError, "SCREEN.PIX: 1 byte, a menu picture needs 4,000"},
      {"SymlinkTo4000Bytes", stored(4000), Expect::kShown, ""},
      {"SymlinkTo4001Bytes", stored(4001), Expect::kShown, ""},
      {"SymlinkToDirectory",
       [] {
         fs::create_directory("store");
         Link("store", "SCREEN.PIX");
       },
       Expect::kError, "SCREEN.PIX: a directory, not a file"},
      {"SymlinkToFifo",
       [] {
         MakeFifo("pipe");
         Link("pipe", "SCREEN.PIX");
       },
       Expect::kError, "SCREEN.PIX: not a regular file"},
      {"SymlinkToDevNull", [] { Link("/dev/null", "SCREEN.PIX"); }, Expect::kError,
       "SCREEN.PIX: not a regular file"},
      {"SymlinkToDevZero", [] { Link("/dev/zero", "SCREEN.PIX"); }, Expect::kError,
       "SCREEN.PIX: not a regular file"},
      {"ReadErrorOnARegularFile", [] { Link(kReadError, "SCREEN.PIX"); }, Expect::kError,
       "SCREEN.PIX: Input/output error", std::nullopt, true},
      {"LowerCaseSymlinkToImage",
       [] {
         WriteFile("pic", Image(4000));
         Link("pic", "screen.pix");
       },
       Expect::kShown, ""},
      {"Unreadable",
       [] {
         WriteFile("SCREEN.PIX", Image(4000));
         chmod("SCREEN.PIX", 0);
       },
       Expect::kError, "SCREEN.PIX: Permission denied", Forbidden::kReadingMode000},
      {"SymlinkToUnreadable",
       [] {
         WriteFile("pic", Image(4000));
         chmod("pic", 0);
         Link("pic", "SCREEN.PIX");
       },
       Expect::kError, "SCREEN.PIX: Permission denied", Forbidden::kReadingMode000},
      {"MissingInAReadOnlyDirectory", [] { chmod(".", 0555); }, Expect::kError,
       "SCREEN.PIX (missing, and cannot be made): Permission denied", Forbidden::kCreatingInMode555},
  };
}

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class BadImageFile : public ::testing::TestWithParam<ImageCase> {};

TEST_P(BadImageFile, EndsShownOrOnTheErrorScreenAndChangesNothing) {
  const ImageCase& c = GetParam();
  if (const std::string why = c.refused ? NotRefused(*c.refused) : ""; !why.empty()) GTEST_SKIP() << why;
  if (c.needs_proc && access(kReadError, F_OK) != 0) GTEST_SKIP() << "no " << kReadError;
  TempDir dir;
  c.setup();
  const Snapshot before = TakeSnapshot();
  testing_support::Watchdog watchdog;
  VirtualConsole vc;
  vc.Pause().Keys(" M");
  const RunResult r = RunProgram(vc, app::RunMenu);
  if (c.expect == Expect::kShown) {
    EXPECT_TRUE(r.script_ended);  // waiting in the menu
    const Screen::Memory& m = LastScreen().memory();
    EXPECT_EQ(std::string(m.begin(), m.end()), Image(4000));
  } else {
    ExpectErrorScreen(r);
    EXPECT_EQ(r.failure.what, c.why);
  }
  chmod(".", 0755);
  if (c.creates_empty) {
    EXPECT_EQ(ReadFile("SCREEN.PIX"), "");
    EXPECT_TRUE(fs::remove("SCREEN.PIX"));
  }
  EXPECT_EQ(TakeSnapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(, BadImageFile, ::testing::ValuesIn(ImageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The item descriptions ----

// What the panel shows of a description: its first 23 lines, each cut to 76
// characters (a line ends at CR, with an LF right after it; Ctrl-Z ends the
// file).
std::vector<std::string> ShownLines(const std::string& file) {
  const std::string text = file.substr(0, file.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size() && lines.size() < 23) {
    const std::size_t cr = text.find('\r', pos);
    const std::size_t end = cr == std::string::npos ? text.size() : cr;
    lines.push_back(text.substr(pos, std::min<std::size_t>(end - pos, 76)));
    pos = end + 1;
    if (cr != std::string::npos && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

void ExpectPanel(const std::string& file) {
  const std::vector<std::string> lines = ShownLines(file);
  ASSERT_FALSE(lines.empty());
  const Screen& s = LastScreen();
  for (int row = 2; row <= 24; ++row) {
    const std::size_t index = static_cast<std::size_t>(row - 2);
    std::string expected = index < lines.size() ? lines[index] : "";
    expected.resize(76, ' ');
    EXPECT_EQ(RowText(s, row, 3, 78), expected) << "row " << row;
  }
  EXPECT_EQ(RowText(s, 25, 26, 54), " Extract from archive? (Y/N) ");
}

const std::string kText = "A description\r\nof two lines\r\n";

struct DescriptionCase {
  const char* name;
  std::function<void()> setup;  // makes 3.TXT (or not)
  Expect expect;
  const char* why = "";                             // what the error screen's end says on standard error
  std::string shown = kText;                        // the file whose lines the panel shows
  std::optional<Forbidden> refused = std::nullopt;  // what the case needs the system to refuse
  bool needs_proc = false;
};

std::vector<DescriptionCase> DescriptionCases() {
  return {
      {"Missing", [] {}, Expect::kError, "3.TXT: No such file or directory"},
      {"Empty", [] { WriteFile("3.TXT", ""); }, Expect::kError,
       "3.TXT: no line to read (empty, or ended by Ctrl-Z)"},
      {"Directory", [] { fs::create_directory("3.TXT"); }, Expect::kError, "3.TXT: a directory, not a file"},
      {"Fifo", [] { MakeFifo("3.TXT"); }, Expect::kError, "3.TXT: not a regular file"},
      {"DanglingSymlink", [] { Link("gone.txt", "3.TXT"); }, Expect::kError,
       "3.TXT: No such file or directory"},
      {"SymlinkLoop", [] { Link("3.TXT", "3.TXT"); }, Expect::kError,
       "3.TXT: Too many levels of symbolic links"},
      {"SymlinkToFifo",
       [] {
         MakeFifo("pipe");
         Link("pipe", "3.TXT");
       },
       Expect::kError, "3.TXT: not a regular file"},
      {"SymlinkToDevZero", [] { Link("/dev/zero", "3.TXT"); }, Expect::kError, "3.TXT: not a regular file"},
      {"ReadErrorOnARegularFile", [] { Link(kReadError, "3.TXT"); }, Expect::kError,
       "3.TXT: Input/output error", kText, std::nullopt, true},
      {"SymlinkToText",
       [] {
         WriteFile("text", kText);
         Link("text", "3.TXT");
       },
       Expect::kShown},
      {"LowerCaseName", [] { WriteFile("3.txt", kText); }, Expect::kShown},
      {"LowerCaseNameUnreadable",
       [] {
         WriteFile("3.txt", kText);
         chmod("3.txt", 0);
       },
       Expect::kError, "3.txt: Permission denied", kText, Forbidden::kReadingMode000},
      {"MixedCaseName", [] { WriteFile("3.Txt", kText); }, Expect::kShown},
      {"TwoCasesTheFirstInByteOrderWins",
       [] {
         WriteFile("3.txt", "lower\r\n");
         WriteFile("3.Txt", kText);
       },
       Expect::kShown},
      {"Unreadable",
       [] {
         WriteFile("3.TXT", kText);
         chmod("3.TXT", 0);
       },
       Expect::kError, "3.TXT: Permission denied", kText, Forbidden::kReadingMode000},
  };
}

void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class BadDescriptionFile : public ::testing::TestWithParam<DescriptionCase> {};

// The menu with item 3 chosen: the panel waits for Y or N, or the error
// screen has ended the program.
RunResult ChooseItemThree() {
  VirtualConsole vc;
  vc.Pause().Keys(" M").Pause().Keys("3");
  return RunProgram(vc, app::RunMenu);
}

TEST_P(BadDescriptionFile, EndsShownOrOnTheErrorScreenAndChangesNothing) {
  const DescriptionCase& c = GetParam();
  if (const std::string why = c.refused ? NotRefused(*c.refused) : ""; !why.empty()) GTEST_SKIP() << why;
  if (c.needs_proc && access(kReadError, F_OK) != 0) GTEST_SKIP() << "no " << kReadError;
  TempDir dir;
  WriteFile("SCREEN.PIX", Image(4000));
  c.setup();
  const Snapshot before = TakeSnapshot();
  testing_support::Watchdog watchdog;
  const RunResult r = ChooseItemThree();
  if (c.expect == Expect::kShown) {
    EXPECT_TRUE(r.script_ended);
    ExpectPanel(c.shown);
  } else {
    ExpectErrorScreen(r);
    EXPECT_EQ(r.failure.what, c.why);
  }
  EXPECT_EQ(TakeSnapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(, BadDescriptionFile, ::testing::ValuesIn(DescriptionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Random bytes, of sizes on both sides of the reading buffer: every byte is
// shown as its glyph by the line rules, or the error screen comes when the
// file holds nothing before a Ctrl-Z.
TEST(BinaryDescription, RandomBytesShowAsGlyphsByTheLineRules) {
  std::mt19937 random(20240517);
  for (const std::size_t size : {1u, 2u, 77u, 1000u, 65535u, 65536u, 65537u, 200000u}) {
    for (int round = 0; round < 3; ++round) {
      std::string file(size, '\0');
      // Few CRs and Ctrl-Zs in the bigger files, so that long lines and
      // lines across the buffer's end come up.
      const unsigned spread = size > 1000 ? 4096 : 256;
      for (char& ch : file) {
        const unsigned v = random() % spread;
        ch = static_cast<char>(v < 256 ? v : 'a' + v % 26);
      }
      SCOPED_TRACE("size " + std::to_string(size) + " round " + std::to_string(round));
      TempDir dir;
      WriteFile("SCREEN.PIX", Image(4000));
      WriteFile("3.TXT", file);
      const RunResult r = ChooseItemThree();
      if (ShownLines(file).empty()) {
        ExpectErrorScreen(r);
      } else {
        EXPECT_TRUE(r.script_ended);
        ExpectPanel(file);
      }
      EXPECT_EQ(ReadFile("3.TXT"), file);
    }
  }
}

}  // namespace
