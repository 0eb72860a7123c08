// A small program for end-to-end tests: started as "marker.exe FILE [MILLISECONDS]", it writes
// its whole command line into FILE, then stays alive for MILLISECONDS (default 0). Copied under
// another name (userinit.exe) it stands for a process the program looks for.

#include <windows.h>

#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2) {
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const std::wstring line = ::GetCommandLineW();
      DWORD written = 0;
      ::WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written,
                  nullptr);
      ::CloseHandle(file);
    }
  }
  if (argc >= 3) ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  return 0;
}
