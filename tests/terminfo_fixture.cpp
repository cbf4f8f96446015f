/*
 * Writes terminfo source to a fresh directory, compiles it there with tic, and points TERMINFO at
 * the result. The members depend on their declaration order: dir_ must exist before Compiled(dir_)
 * can supply the value for terminfo_.
 */
#include "terminfo_fixture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace {

// An entry's capabilities go on lines that begin with a tab. The doubled backslashes leave the
// escapes for tic to decode: smkx=\\E[?66h\\E= reaches it as \E[?66h\E= and compiles to the bytes
// of kKeypadOn.
constexpr char kSource[] =
    "torvanel-test-rgb|24-bit colour by the RGB flag,\n"
    "\tcolors#0x100, RGB,\n"
    "torvanel-test-direct|24-bit colour by its number of colours,\n"
    "\tcolors#0x1000000,\n"
    "torvanel-test-tc|24-bit colour by the Tc flag,\n"
    "\tcolors#0x100, Tc,\n"
    "torvanel-test-keys|st's editing keys in its numeric keypad mode,\n"
    "\tcolors#8, smkx=\\E[?66h\\E=, rmkx=\\E[?66l\\E>,\n"
    "\tkdch1=\\E[P, kich1=\\E[4h, kDC=\\E[2K, kHOM=\\E[2J, kEND=\\E[K, khome=\\E[H,\n"
    "torvanel-test-one-byte|Delete listed as Backspace's byte, F1 as DCS's introducer,\n"
    "\tcolors#8, kdch1=\\177, kf1=\\EP,\n"
    "torvanel-test-text|keypad modes with text and line ends in them,\n"
    "\tcolors#8, smkx=\\E[?1h\\E=\\r\\nSMKX-TEXT, rmkx=\\E[?1l\\r\\nRMKX-TEXT\\E>,\n"
    "torvanel-test-no-bce|erases and inserts in its own colours,\n"
    "\tcolors#8, ech=\\E[%p1%dX, el=\\E[K, ed=\\E[J, ich=\\E[%p1%d@, dch=\\E[%p1%dP,\n";

std::string Compiled(const std::string& dir) {
  const std::string source = dir + "/torvanel-test.ti";
  WriteFile(source, kSource);
  const std::string out = dir + "/compiled";
  std::filesystem::create_directory(out);
  // -x: the flags RGB and Tc are no standard capabilities.
  const char* argv[] = {"tic", "-x", "-o", out.c_str(), source.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "tic", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    throw std::runtime_error("cannot run tic (ncurses' tic, in ncurses-bin)");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A tic killed by a signal has no exit status, so WIFEXITED is checked before WEXITSTATUS.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("tic failed on " + source);
  return out;
}

}  // namespace

TerminfoFixture::TerminfoFixture()
    : dir_(system::MakeTempDir()), terminfo_("TERMINFO", Compiled(dir_).c_str()) {}

// TERMINFO still names the directory while it is removed; terminfo_ is destroyed after this body
// and restores the former value.
TerminfoFixture::~TerminfoFixture() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace testing_support
