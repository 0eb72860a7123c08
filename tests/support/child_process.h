#pragma once
// Starting the real programs of the build (Kelvo.exe, the marker program) from a test.

#include <windows.h>

#include <functional>
#include <string>

namespace kelvo::test {

// The build folder: Kelvo.exe lies there, the test programs in its "tests" folder.
std::wstring BuildFolder();
std::wstring KelvoExe();
std::wstring TestProgram(const std::wstring& name);  // e.g. L"test_marker.exe"

// A started process; ended at the end of its owner's life if it still runs.
class ChildProcess {
 public:
  // Starts `command_line` (program and arguments, as CreateProcess takes it).
  explicit ChildProcess(const std::wstring& command_line);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD Id() const { return id_; }
  // True when the process ended within `timeout_ms`; its exit code goes to `exit_code`.
  bool WaitForExit(DWORD timeout_ms, DWORD* exit_code = nullptr);
  void Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// Starts "Kelvo.exe" followed by `arguments` exactly as given (a trailing blank stays).
std::wstring KelvoCommand(const std::wstring& arguments);

// Polls `condition` every 50 ms until it holds or `timeout_ms` has passed; true when it held.
// For effects of another process (or of a posted click) that arrive a little later.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms = 10000);

}  // namespace kelvo::test
