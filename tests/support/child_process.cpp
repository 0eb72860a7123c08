/*
 * Locates Kelvo.exe and the test programs relative to the running test executable, and wraps a
 * started process so it is ended and its handle closed when its owner goes away. ChildProcess
 * keeps only the process handle and id: WaitForExit and Kill act on that handle, and the
 * destructor kills the process only if it still runs. WaitUntil polls for effects that such a
 * process shows later.
 */
#include "tests/support/child_process.h"

namespace kelvo::test {

std::wstring BuildFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  // The test program runs from build\tests, so two levels are stripped: "...\build\tests\t.exe"
  // becomes "...\build\tests", then "...\build".
  folder = folder.substr(0, folder.find_last_of(L'\\'));  // ...\build\tests
  return folder.substr(0, folder.find_last_of(L'\\'));    // ...\build
}

std::wstring KelvoExe() { return BuildFolder() + L"\\Kelvo.exe"; }

std::wstring TestProgram(const std::wstring& name) { return BuildFolder() + L"\\tests\\" + name; }

std::wstring KelvoCommand(const std::wstring& arguments) {
  return L"\"" + KelvoExe() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
}

ChildProcess::ChildProcess(const std::wstring& command_line) {
  // CreateProcessW may write into its command-line buffer, so it gets a copy of the argument.
  std::wstring line = command_line;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info)) {
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
  }
}

ChildProcess::~ChildProcess() {
  if (process_ == nullptr) return;
  if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) Kill();
  ::CloseHandle(process_);
}

bool ChildProcess::WaitForExit(DWORD timeout_ms, DWORD* exit_code) {
  if (process_ == nullptr || ::WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) {
    return false;
  }
  if (exit_code != nullptr) ::GetExitCodeProcess(process_, exit_code);
  return true;
}

void ChildProcess::Kill() {
  if (process_ == nullptr) return;
  ::TerminateProcess(process_, 1);
  ::WaitForSingleObject(process_, 5000);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  for (;;) {
    // The condition is tested before the deadline, so it runs at least once even with a zero
    // timeout.
    if (condition()) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(50);
  }
}

}  // namespace kelvo::test
