#pragma once
// Registers a window class of this program once (later calls find it registered), and the
// program's icon for its windows.

#include <windows.h>

namespace kelvo::widgets {

// The class `name` with `procedure`, the arrow pointer and `background` (may be null). True when
// the class is there afterwards.
bool EnsureWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background,
                       HICON icon = nullptr);

// The program's own icon (the first icon of the executable), or the system's shield when the
// executable has none (a test program). Shared; never destroyed.
HICON ProductIcon();

}  // namespace kelvo::widgets
