#pragma once
// Registers a window class of this program once (later calls find it registered), and the
// program's icon for its windows.

#include <windows.h>

namespace kelvo::widgets {

// The class `name` with `procedure`, `background` (may be null), `icon` and the system pointer
// `cursor`. True when the class is there afterwards.
bool EnsureWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background,
                       HICON icon = nullptr, const wchar_t* cursor = IDC_ARROW);

// The program's own icon (the first icon of the executable), or the system's shield when the
// executable has none (a test program). Shared; never destroyed.
HICON ProductIcon();

}  // namespace kelvo::widgets
