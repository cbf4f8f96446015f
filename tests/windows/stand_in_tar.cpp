// A stand-in for the tar.exe of Windows, which Wine does not have, for the
// tests of the Windows sample disk's item commands under Wine. It knows the
// two forms the commands use, on plain ustar archives of regular files:
//   tar -x -f ARCHIVE -C DIRECTORY     (DIRECTORY must exist)
//   tar -t -f ARCHIVE                  (the names, one a line)
// Each call is also appended, argument by argument, to TAR-CALLS.LOG in the
// current directory. Exit status 0, or 1 with a message on standard error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "tar: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  {
    std::ofstream log("TAR-CALLS.LOG", std::ios::app | std::ios::binary);
    for (const std::string& arg : args) log << '[' << arg << ']';
    log << '\n';
  }
  const bool extract = args.size() == 5 && args[0] == "-x" && args[1] == "-f" && args[3] == "-C";
  const bool list = args.size() == 3 && args[0] == "-t" && args[1] == "-f";
  if (!extract && !list) return Fail("unexpected arguments");

  std::ifstream in(args[2], std::ios::binary);
  if (!in) return Fail("cannot open " + args[2]);
  const std::string tar((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at = 0; at + 512 <= tar.size() && tar[at] != '\0';) {
    const std::string name = tar.substr(at, 100).c_str();
    const std::size_t size = std::stoul(tar.substr(at + 124, 12), nullptr, 8);
    if (tar.substr(at + 257, 5) != "ustar" || tar[at + 156] != '0' || at + 512 + size > tar.size()) {
      return Fail("not a plain ustar archive");
    }
    if (list) {
      std::printf("%s\n", name.c_str());
    } else {
      std::ofstream out(args[4] + "\\" + name, std::ios::binary | std::ios::trunc);
      if (!out.write(tar.data() + at + 512, static_cast<std::streamsize>(size))) {
        return Fail("cannot write " + name + " in " + args[4]);
      }
    }
    at += 512 + (size + 511) / 512 * 512;
  }
  return 0;
}
