#include "console/windows/process.h"

#include <algorithm>
#include <vector>

#include "console/windows/attention.h"

namespace console::windows {

namespace {

// How long an ended child has to be gone before it is left to the system.
constexpr DWORD kEndGrace = 1000;

}  // namespace

bool Child::Start(const std::wstring& application, std::wstring command_line, const ChildSetup& setup) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  const bool redirect = setup.input != nullptr || setup.output != nullptr;
  if (redirect) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = setup.input != nullptr ? setup.input : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = setup.output != nullptr ? setup.output : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = setup.output != nullptr ? setup.output : GetStdHandle(STD_ERROR_HANDLE);
    // Only these are inherited: every other handle of the program is made
    // not inheritable.
    for (HANDLE h : {setup.input, setup.output}) {
      if (h != nullptr) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
  }
  // Suspended until it is in its job, so that nothing it starts escapes.
  DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
  if (setup.hidden_console) flags |= CREATE_NO_WINDOW;
  PROCESS_INFORMATION info{};
  const BOOL started = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr,
                                      redirect ? TRUE : FALSE, flags, nullptr, nullptr, &startup, &info);
  const DWORD error = GetLastError();
  if (redirect) {
    for (HANDLE h : {setup.input, setup.output}) {
      if (h != nullptr) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    }
  }
  if (!started) {
    SetLastError(error);
    return false;
  }
  process_.reset(info.hProcess);
  UniqueHandle thread(info.hThread);
  // A system that does not let the job be made (a job of the program's
  // own that forbids it) leaves the child on its own: ending it then ends
  // the child alone.
  job_.reset(CreateJobObjectW(nullptr, nullptr));
  if (job_ && !AssignProcessToJobObject(job_.get(), process_.get())) job_.reset();
  ResumeThread(thread.get());
  return true;
}

DWORD Child::Wait(const std::function<void()>& attend) {
  for (;;) {
    const HANDLE handles[1] = {process_.get()};
    if (WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0 ||
        SleepUntil(handles, /*input=*/false, INFINITE) == 0) {
      DWORD code = 0;
      GetExitCodeProcess(process_.get(), &code);
      return code;
    }
    if (attend) attend();
  }
}

void Child::End() {
  if (!process_) return;
  if (job_) {
    TerminateJobObject(job_.get(), 1);
  } else {
    TerminateProcess(process_.get(), 1);
  }
  WaitForSingleObject(process_.get(), kEndGrace);
  Release();
}

void Child::Release() {
  job_.reset();
  process_.reset();
}

namespace {

// A folder the system gives by a function that fills a buffer (the
// program's path, a system folder, a setting); empty when it gives none.
template <typename Get>
std::wstring Ask(Get get) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = get(text.data(), static_cast<DWORD>(text.size()));
    if (n == 0) return {};
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(std::max<std::size_t>(n, text.size() * 2));
  }
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::wstring FindProgram(const std::wstring& name) {
  if (name.find_first_of(L"\\/:") != std::wstring::npos) return name;
  const std::wstring file = name.find(L'.') == std::wstring::npos ? name + L".exe" : name;
  std::vector<std::wstring> folders;
  // (GetModuleFileNameW fills the buffer, cut, when it is too small.)
  std::wstring program = Ask([](wchar_t* buffer, DWORD size) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer, size);
    return n == size ? size + 1 : n;
  });
  folders.push_back(program.substr(0, program.find_last_of(L"\\/") + 1));
  folders.push_back(Ask(GetSystemDirectoryW));
  const std::wstring windows = Ask(GetWindowsDirectoryW);
  if (!windows.empty()) folders.push_back(windows + L"\\System");
  folders.push_back(windows);
  const std::wstring path =
      Ask([](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(L"PATH", buffer, size); });
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring folder = path.substr(start, end - start);
    std::erase(folder, L'"');
    folders.push_back(folder);
    start = end + 1;
  }
  for (std::wstring& folder : folders) {
    if (folder.empty()) continue;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    if (IsFile(folder + file)) return folder + file;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return {};
}

std::wstring EscapeForCmd(std::wstring_view text) {
  std::wstring escaped;
  escaped.reserve(text.size() + 8);
  for (wchar_t ch : text) {
    if (ch == L'&' || ch == L'|' || ch == L'<' || ch == L'>' || ch == L'^' || ch == L'"') escaped += L'^';
    escaped += ch;
  }
  return escaped;
}

std::wstring InterpreterCommandLine(const std::wstring& interpreter, const std::wstring& line) {
  return L"\"" + interpreter + L"\" /C " + EscapeForCmd(line);
}

}  // namespace console::windows
