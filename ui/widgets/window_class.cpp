/*
 * Registers a window class under the executable's module only when no class of that name exists,
 * and supplies the executable's icon with a system fallback.
 */
#include "ui/widgets/window_class.h"

namespace kelvo::widgets {

bool EnsureWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background, HICON icon,
                       const wchar_t* cursor) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  // An existing class keeps its own procedure and settings; the arguments are then ignored.
  if (::GetClassInfoExW(instance, name, &window_class)) return true;
  window_class = WNDCLASSEXW{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, cursor);
  window_class.hbrBackground = background;
  window_class.hIcon = icon;
  window_class.lpszClassName = name;
  return ::RegisterClassExW(&window_class) != 0;
}

HICON ProductIcon() {
  // Icons from LoadIconW are shared, so neither result needs destroying.
  const HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  return icon != nullptr ? icon : ::LoadIconW(nullptr, IDI_SHIELD);
}

}  // namespace kelvo::widgets
