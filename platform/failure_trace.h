#pragma once
// Failures the program resumes after are not shown to the user, but they are not silent either:
// each one is written to the debugger output, where a supporter sees it with a debugger attached
// or in Wine's debug channel (WINEDEBUG=+debugstr).

#include <string_view>

namespace kelvo {

// Call from a catch block: writes "Kelvo: <what> <subject> failed" and, for a standard
// exception, its message to the debugger output. Never throws (the call itself builds no text,
// so a catch block that calls it cannot throw again).
void TraceFailure(std::wstring_view what, std::wstring_view subject = {}) noexcept;

}  // namespace kelvo
