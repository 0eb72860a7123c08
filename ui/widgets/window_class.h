#pragma once
// Registers a window class of this program once (later calls find it registered).

#include <windows.h>

namespace kelvo::widgets {

// The class `name` with `procedure`, the arrow pointer and `background` (may be null). True when
// the class is there afterwards.
bool EnsureWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background,
                       HICON icon = nullptr);

}  // namespace kelvo::widgets
