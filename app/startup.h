#pragma once
// The start-up routine: decides the mode from the command line and the two process checks,
// handles "/uninstall" and "/setup", writes the first-run defaults, and either runs the guard
// pass and hands off to the real shell or opens the main window.

#include <cstdint>
#include <string_view>

namespace kelvo {

class AlertPresenter;

// The three probes taken once at the very start.
struct HandOffProbes {
  uint64_t uptime_seconds = 0;
  bool explorer_running = false;
  bool userinit_running = false;
};

// False only when the logon has evidently finished: the system has been up for more than 50
// seconds, Explorer runs and userinit.exe has ended. Then shell mode starts no second shell.
bool ShellHandOffWanted(const HandOffProbes& probes);

// Runs the program for the whole argument text after its name (compared exactly). Returns the
// process exit code.
int RunKelvo(std::wstring_view arguments, AlertPresenter& presenter);

}  // namespace kelvo
