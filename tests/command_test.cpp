// The stand-in command interpreter, run as the menu runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Outcome {
  int status = -1;
  std::string err;
};

// Runs the interpreter with `args` in the current directory; its standard
// output goes to "out.txt", its error output is returned.
Outcome RunInterpreter(const std::vector<std::string>& args) {
  std::vector<std::string> all{TORVANEL_COMMAND};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(99);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(98);
  }
  Outcome outcome;
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = ReadFile("err.txt");
  return outcome;
}

// A command that writes a tag and each of its arguments, one a line, to
// "out.txt" and exits with `status`.
void MakeCommand(const std::string& path, const std::string& tag, int status = 0) {
  WriteFile(path, "#!/bin/sh\nprintf '%s\\n' '" + tag +
                      "' \"$#\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\nexit " +
                      std::to_string(status) + "\n");
  fs::permissions(path, fs::perms::owner_all);
}

class CommandTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string bin_ = dir_.path() + "/bin";
  std::string other_ = dir_.path() + "/other";
  ScopedEnv path_{"PATH", (bin_ + ":" + other_ + ":/usr/bin:/bin").c_str()};

  void SetUp() override {
    fs::create_directory(bin_);
    fs::create_directory(other_);
  }
};

TEST_F(CommandTest, LooksInTheCurrentDirectoryBeforePath) {
  MakeCommand("3", "here");
  MakeCommand(bin_ + "/3", "path");
  EXPECT_EQ(RunInterpreter({"/C", "3 c:\\glyphs"}).status, 0);
  EXPECT_EQ(ReadFile("out.txt"), "here\n1\n[c:\\glyphs]\n");

  fs::remove("3");
  EXPECT_EQ(RunInterpreter({"/c", "3 c:\\glyphs"}).status, 0);
  EXPECT_EQ(ReadFile("out.txt"), "path\n1\n[c:\\glyphs]\n");
}

TEST_F(CommandTest, FollowsPathInOrderAndSkipsWhatCannotRun) {
  MakeCommand(other_ + "/tool", "other");
  WriteFile(bin_ + "/tool", "not executable\n");  // no x bit: not a command
  fs::create_directory("tool");                   // a directory is not one either
  EXPECT_EQ(RunInterpreter({"/C", "tool"}).status, 0);
  EXPECT_EQ(ReadFile("out.txt"), "other\n0\n");
}

TEST_F(CommandTest, NamesMatchInAnyLetterCaseExactFirst) {
  MakeCommand("SETUP", "upper");
  EXPECT_EQ(RunInterpreter({"/C", "setup x"}).status, 0);
  EXPECT_EQ(ReadFile("out.txt"), "upper\n1\n[x]\n");

  MakeCommand("setup", "exact");
  EXPECT_EQ(RunInterpreter({"/C", "setup x"}).status, 0);
  EXPECT_EQ(ReadFile("out.txt"), "exact\n1\n[x]\n");

  // A case-blind match in the current directory still comes before PATH.
  MakeCommand(bin_ + "/Setup", "path");
  EXPECT_EQ(RunInterpreter({"/C", "SeTuP x"}).status, 0);
  EXPECT_EQ(ReadFile("out.txt").find("path"), std::string::npos);
}

TEST_F(CommandTest, TheTailIsOneArgumentAsTyped) {
  MakeCommand("4", "four");
  struct Case {
    std::string line;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"4 c:\\my dir", "four\n1\n[c:\\my dir]\n"},
      {"4 $HOME & echo 'x' (y); z `w` {v} !%^~#", "four\n1\n[$HOME & echo 'x' (y); z `w` {v} !%^~#]\n"},
      {"4  lead and trail  ", "four\n1\n[ lead and trail  ]\n"},
      {"4", "four\n0\n"},
      {"4 ", "four\n0\n"},
      {"  4 x", "four\n1\n[x]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RunInterpreter({"/C", c.line}).status, 0);
    EXPECT_EQ(ReadFile("out.txt"), c.out);
  }
}

TEST_F(CommandTest, ReturnsTheCommandsStatus) {
  MakeCommand("5", "five", 7);
  EXPECT_EQ(RunInterpreter({"/C", "5 a"}).status, 7);

  WriteFile("killed", "#!/bin/sh\nkill -TERM $$\n");
  fs::permissions("killed", fs::perms::owner_all);
  EXPECT_EQ(RunInterpreter({"/C", "killed"}).status, 128 + SIGTERM);
}

TEST_F(CommandTest, UnknownCommandIsReported) {
  const Outcome outcome = RunInterpreter({"/C", "6 c:\\gratis"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Bad command or file name\n");
}

// An argument echoed in a message is quoted, each control character in it
// (every C0 byte, DEL, a C1 control as a byte or in UTF-8) and each byte
// that is no UTF-8 text shown as a backslash and three octal digits: no
// argument sends the terminal a sequence. Text, UTF-8 included, is kept.
TEST_F(CommandTest, ArgumentsInMessagesShowEveryControlInOctal) {
  std::string controls, controls_shown, text;
  for (int byte = 1; byte < 128; ++byte) {
    if (byte >= 32 && byte < 127) {
      text += static_cast<char>(byte);
      continue;
    }
    controls += static_cast<char>(byte);
    controls_shown += {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                       static_cast<char>('0' + (byte & 7))};
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {controls, controls_shown},
      {text + "caf\xc3\xa9 \xe2\x94\x80", text + "caf\xc3\xa9 \xe2\x94\x80"},
      {"\x9b"
       "2J\xc2\x9b"
       "2J\xc2\x9d"
       "0;x\x07",
       "\\2332J\\302\\2332J\\302\\2350;x\\007"},
      {"\xff\xc3(", "\\377\\303("},
  };
  for (const auto& [argument, shown] : cases) {
    const Outcome outcome = RunInterpreter({argument, "x"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "torvanel-command: expected /C, not '" + shown +
                               "'\nTry 'torvanel-command --help' for more information.\n");
  }
}

TEST_F(CommandTest, WrongUsageGivesStatusTwo) {
  const std::vector<std::vector<std::string>> wrong = {
      {}, {"/C"}, {"3 c:\\x"}, {"/K", "3 c:\\x"}, {"/C", "3", "c:\\x"}};
  for (const auto& args : wrong) {
    const Outcome outcome = RunInterpreter(args);
    EXPECT_EQ(outcome.status, 2);
    // What is wrong, then where to read more.
    EXPECT_EQ(outcome.err.rfind("torvanel-command: ", 0), 0u) << outcome.err;
    const std::string more = "\nTry 'torvanel-command --help' for more information.\n";
    EXPECT_EQ(outcome.err.find(more), outcome.err.size() - more.size()) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2);
  }
  EXPECT_EQ(RunInterpreter({"--help"}).status, 0);
  EXPECT_EQ(RunInterpreter({"--version"}).status, 0);
  EXPECT_NE(ReadFile("out.txt").find("torvanel-command"), std::string::npos);
}

}  // namespace
