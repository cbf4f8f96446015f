// A description of one line of 1 GiB (a sparse file of zero bytes): the
// panel shows its first 76 bytes and nothing else, the memory stays flat,
// and reading it takes about as long as reading the file. The times are
// printed, not checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/run_menu.h"
#include "test_support.h"

using namespace console;
using testing_support::LastScreen;
using testing_support::RowText;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

constexpr off_t kSize = off_t{1} << 30;

long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(BigDescription, OneLineOfAGigabyteShowsItsStartWithFlatMemory) {
  TempDir dir;
  WriteFile("SCREEN.PIX", std::string(4000, '\x07'));
  {
    const int fd = open("3.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kSize), 0);
    close(fd);
  }

  // Reading the file alone, for comparison (the second time, when the
  // system has it cached as it has for the menu).
  double read_seconds = 0;
  for (int round = 0; round < 2; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = open("3.TXT", O_RDONLY);
    std::vector<char> buffer(64 * 1024);
    long long total = 0;
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) total += n;
    close(fd);
    ASSERT_EQ(total, kSize);
    read_seconds = Seconds(start);
  }

  const long peak_before = PeakKb();
  VirtualConsole vc;
  vc.Pause().Keys(" M").Pause().Keys("3");
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunProgram(vc, app::RunMenu);
  const double show_seconds = Seconds(start);
  const long growth = PeakKb() - peak_before;

  ASSERT_TRUE(r.script_ended);  // the question waits
  const Screen& s = LastScreen();
  EXPECT_EQ(RowText(s, 2, 3, 78), std::string(76, '\0'));
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(RowText(s, row, 3, 78), std::string(76, ' '));
  EXPECT_EQ(RowText(s, 25, 26, 54), " Extract from archive? (Y/N) ");
  EXPECT_LT(growth, 4096) << "memory grew with the line";
  std::printf("big line: reading 1 GiB alone %.2f s; the menu showing it %.2f s; peak memory +%ld kB\n",
              read_seconds, show_seconds, growth);
}

}  // namespace
