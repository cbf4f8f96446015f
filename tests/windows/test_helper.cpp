// test-helper: what the Windows back-end's tests run as a child process.
//
//   test-helper record FILE       appends the command line it was given, as
//                                 UTF-8, and a line end to FILE
//   (any arguments)               the same, to the file that the environment
//                                 variable TORVANEL_TEST_RECORD names, when set
//                                 (the helper copied as an item command)
//   test-helper copy FILE         copies standard input to FILE
//   test-helper slow N MS FILE    copies standard input to FILE (made at once,
//                                 empty) N bytes at a time, waiting MS
//                                 between reads: a printer slow but steady
//   test-helper chatty N FILE     copies standard input to FILE, saying N
//                                 bytes on standard output for every read
//                                 and N more at the end
//   test-helper sleep MS          waits that long, reading nothing
//   test-helper fail CODE TEXT    says TEXT on standard error, exits with CODE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

int Record(const wchar_t* name) {
  std::FILE* file = _wfopen(name, L"ab");
  if (file == nullptr) return 1;
  const std::string line = Utf8(GetCommandLineW()) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (const wchar_t* log = _wgetenv(L"TORVANEL_TEST_RECORD")) return Record(log);
  if (argc < 3) return 2;
  const std::wstring command = argv[1];
  if (command == L"record") return Record(argv[2]);
  if (command == L"copy") {
    std::FILE* file = _wfopen(argv[2], L"wb");
    if (file == nullptr) return 1;
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) std::fwrite(buffer, 1, got, file);
    return std::fclose(file) == 0 ? 0 : 1;
  }
  if (command == L"slow" && argc >= 5) {
    const DWORD piece = std::wcstoul(argv[2], nullptr, 10);
    const DWORD pause = std::wcstoul(argv[3], nullptr, 10);
    std::FILE* file = _wfopen(argv[4], L"wb");
    if (file == nullptr || piece == 0 || piece > 4096) return 1;
    std::fflush(file);
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(in, buffer, piece, &got, nullptr) && got > 0) {
      std::fwrite(buffer, 1, got, file);
      std::fflush(file);
      Sleep(pause);
    }
    return std::fclose(file) == 0 ? 0 : 1;
  }
  if (command == L"chatty" && argc >= 4) {
    const std::string chatter(std::wcstoul(argv[2], nullptr, 10), '.');
    std::FILE* file = _wfopen(argv[3], L"wb");
    if (file == nullptr) return 1;
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    char buffer[4096];
    DWORD got = 0, said = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::fwrite(buffer, 1, got, file);
      if (!WriteFile(out, chatter.data(), static_cast<DWORD>(chatter.size()), &said, nullptr)) return 1;
    }
    if (!WriteFile(out, chatter.data(), static_cast<DWORD>(chatter.size()), &said, nullptr)) return 1;
    return std::fclose(file) == 0 ? 0 : 1;
  }
  if (command == L"sleep") {
    Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    return 0;
  }
  if (command == L"fail" && argc >= 4) {
    const std::string text = Utf8(argv[3]) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  }
  return 2;
}
