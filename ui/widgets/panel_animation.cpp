#include "ui/widgets/panel_animation.h"

#include <windows.h>

namespace kelvo::widgets {

namespace {

// Lets the pending window messages run, with the keyboard handling of the window they belong
// to (Tab, access keys), so that keys typed while a panel moves are not lost.
void PumpMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that owns it
      return;
    }
    const HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && (::GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) &&
        ::IsDialogMessageW(root, &message)) {
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace

int PanelStepsDone(int total_steps, uint64_t elapsed_ms, uint64_t duration_ms) {
  if (total_steps <= 0) return 0;
  if (duration_ms == 0 || elapsed_ms >= duration_ms) return total_steps;
  return static_cast<int>(static_cast<uint64_t>(total_steps) * elapsed_ms / duration_ms);
}

void AnimatePanel(int total_steps, const std::function<void(int)>& apply, uint32_t duration_ms) {
  const ULONGLONG start = ::GetTickCount64();
  int done = 0;
  while (done < total_steps) {
    const int due = PanelStepsDone(total_steps, ::GetTickCount64() - start, duration_ms);
    if (due > done) {
      done = due;
      apply(done);
    }
    PumpMessages();
    if (done < total_steps) ::Sleep(1);
  }
}

}  // namespace kelvo::widgets
