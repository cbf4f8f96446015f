/*
 * Runs program code against a virtual console inside the test process, and handles the files,
 * directories and environment variables that tests need. RunProgram turns the ways a run can end
 * into flags of a RunResult and copies the screen to g_last, where LastScreen finds it until the
 * next run replaces it.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  previous_ = fs::current_path().string();
  path_ = system::MakeTempDir();
  fs::current_path(path_);
}

TempDir::~TempDir() {
  // Leave the directory first: Windows refuses to remove a process's current directory.
  fs::current_path(previous_);
  std::error_code ignored;
  // Give back write and search rights that a test may have taken away.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // is_directory follows links, so without the second test the rights of a link's target outside
    // the tree could change. The iterator enters a directory only on the next increment, by when
    // its rights are back.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

// A file that cannot be opened gives "", just as an empty one does.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

namespace {
console::Screen g_last;
}

console::RunResult RunProgram(console::VirtualConsole& vc, const std::function<void()>& body) {
  console::RunResult result;
  console::Session session(vc);
  try {
    if (const std::optional<console::ProgramEnd> end = session.Run(body)) {
      result.ended = true;
      result.status = end->status;
      result.cleared = end->screen_cleared;
      result.failure = end->failure;
    }
  } catch (const console::ScriptEnd&) {
    result.script_ended = true;
  } catch (const console::BusyWait&) {
    // Fails the test but lets RunProgram return normally, with the run marked as ended by its
    // script.
    ADD_FAILURE() << "the program polled the keyboard " << console::VirtualConsole::kMaxPollsWithoutWait
                  << " times without waiting: a busy wait";
    result.script_ended = true;
  } catch (const console::Failure&) {
    result.failed = true;
  }
  // Copied before session is destroyed on return.
  g_last = session.screen();
  return result;
}

const console::Screen& LastScreen() { return g_last; }

std::string RowText(const console::Screen::Memory& memory, int row, int from, int to) {
  std::string text;
  // Both ends count: 1 to 80 gives 80 characters, and from > to gives "".
  for (int c = from; c <= to; ++c) {
    text += static_cast<char>(console::CharAt(memory, row, c));
  }
  return text;
}

std::string RowText(const console::Screen& screen, int row, int from, int to) {
  return RowText(screen.memory(), row, from, to);
}

std::string ErrorRow() {
  std::string row = "Sorry, an error has occured while running this program";
  row.resize(80, ' ');
  return row;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    // had_ tells a variable set to "" from one not set. The value is copied because SetEnv may
    // invalidate getenv's pointer.
    had_ = true;
    old_ = old;
  }
  system::SetEnv(name, value);
}

// Scopes nested on one variable must end in reverse order, or an inner value comes back.
ScopedEnv::~ScopedEnv() { system::SetEnv(name_.c_str(), had_ ? old_.c_str() : nullptr); }

}  // namespace testing_support
