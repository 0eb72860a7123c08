/*
 * Binds each window object to its window through GWLP_USERDATA so one shared procedure routes
 * messages to HandleMessage, and pumps the thread's messages modally until a caller's condition
 * holds.
 */
#include "ui/widgets/window.h"

namespace kelvo::widgets {

WindowBase::~WindowBase() {
  // Clears the pointer only if it still names this object; a window that outlives the object then
  // falls back to DefWindowProcW.
  if (window_ != nullptr && ::IsWindow(window_) &&
      ::GetWindowLongPtrW(window_, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  }
}

LRESULT CALLBACK WindowBase::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* created =
        static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    if (created != nullptr) {
      created->window_ = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
  }
  auto* self = reinterpret_cast<WindowBase*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, or after unbinding, find no object and take the default path.
  if (self == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  const LRESULT result = self->HandleMessage(message, wparam, lparam);
  // Unbinding after HandleMessage lets the object still see WM_NCDESTROY.
  if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return result;
}

LRESULT WindowBase::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

std::optional<WPARAM> RunModalLoop(HWND dialog, const std::function<bool()>& done,
                                   QuitDuringModal quit) {
  std::optional<WPARAM> held;
  MSG message;
  while (!done()) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      if (quit == QuitDuringModal::WaitsForAnswer) {
        // A later quit request overwrites the exit code of an earlier one.
        held = message.wParam;
        continue;
      }
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!::IsDialogMessageW(dialog, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return held;
}

}  // namespace kelvo::widgets
