// The description reader on a file holding the input behind a run of
// filler bytes that moves it across the end of the reading buffer. Every
// line read is at most the kept length and holds no CR and no Ctrl-Z, and
// the lines are those of the DOS text file rules.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/dos_file.h"
#include "fuzz_dir.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The lines of a DOS text file: CR ends a line, an LF right after it
// belongs to the line end, Ctrl-Z ends the file; each cut to `keep`.
std::vector<std::string> ExpectedLines(const std::string& file, std::size_t keep) {
  const std::string text = file.substr(0, file.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t cr = text.find('\r', pos);
    const std::size_t end = cr == std::string::npos ? text.size() : cr;
    lines.push_back(text.substr(pos, std::min(end - pos, keep)));
    pos = end + 1;
    if (cr != std::string::npos && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

void WriteAll(const std::string& name, const std::string& bytes) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(fd >= 0);
  Check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first two bytes choose how many filler bytes come first: none, or
  // enough to put the input near the end of the 64 KiB buffer.
  std::size_t filler = 0;
  if (size >= 2) {
    const unsigned choice = data[0] | (data[1] << 8);
    if (choice & 0x8000) filler = 65536 - 64 + (choice & 0x7f);
    data += 2;
    size -= 2;
  }
  const std::string file = std::string(filler, 'x') + std::string(reinterpret_cast<const char*>(data), size);
  WriteAll("3.TXT", file);

  const std::vector<std::string> expected = ExpectedLines(file, console::kMaxLineKept);
  console::DosFile reader;
  reader.OpenForLines("3.TXT");
  std::size_t count = 0;
  while (!reader.AtEnd()) {
    const std::string line = reader.ReadLine(console::kMaxLineKept);
    Check(line.size() <= console::kMaxLineKept);
    Check(line.find('\r') == std::string::npos);
    Check(line.find('\x1a') == std::string::npos);
    Check(count < expected.size() && line == expected[count]);
    ++count;
  }
  Check(count == expected.size());
  // Nothing is left to read: one more line is a failure.
  bool failed = false;
  try {
    reader.ReadLine(console::kMaxLineKept);
  } catch (const console::Failure&) {
    failed = true;
  }
  Check(failed);
  return 0;
}
