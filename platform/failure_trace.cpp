/*
 * Builds one line of debugger output for a failure the program resumes after, adding the message
 * of the exception being handled when the call comes from inside a catch block.
 */
#include "platform/failure_trace.h"

#include <windows.h>

#include <exception>
#include <string>

#include "platform/text.h"

namespace kelvo {

void TraceFailure(std::wstring_view what, std::wstring_view subject) noexcept {
  try {
    std::wstring text = L"Kelvo: " + std::wstring(what);
    if (!subject.empty()) text += L" " + std::wstring(subject);
    text += L" failed";
    // Outside a catch block there is no current exception, so the line then simply ends at
    // "failed".
    if (const std::exception_ptr failure = std::current_exception()) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        text += L": " + FromAnsi(e.what());
      } catch (...) {
        text += L": an unknown exception";
      }
    }
    text += L"\n";
    ::OutputDebugStringW(text.c_str());
  } catch (...) {
    ::OutputDebugStringW(L"Kelvo: a failure could not be described\n");
  }
}

}  // namespace kelvo
