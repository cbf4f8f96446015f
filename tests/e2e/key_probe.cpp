// key-probe FILE: reads keys on the console, as the menu does, and writes
// each key that ReadKey gives to FILE, one line a key, its bytes in
// hexadecimal ("00 3b" for F1, "61" for a). The line "ready" comes first,
// once the terminal is taken; Ctrl+C (the key 03) is written last and
// ends it. For the end-to-end tests, which type in a terminal emulator and
// compare what was decoded with what its keys should give.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/program.h"

namespace {

std::string Hex(const console::Key& key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string line;
  for (const char ch : key) {
    const auto byte = static_cast<unsigned char>(ch);
    if (!line.empty()) line += ' ';
    line += kDigits[byte >> 4];
    line += kDigits[byte & 15];
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: key-probe FILE\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  const int status = console::RunOnConsole("key-probe", {}, [out] {
    console::WriteText("key-probe: each key is written to the file; Ctrl+C ends");
    std::fputs("ready\n", out);
    std::fflush(out);
    for (;;) {
      while (!console::KeyWaiting()) {
      }
      const console::Key key = console::ReadKey();
      std::fprintf(out, "%s\n", Hex(key).c_str());
      std::fflush(out);
      if (key == "\x03") return;
    }
  });
  std::fclose(out);
  return status;
}
