#include "ui/widgets/panel_animation.h"

#include <windows.h>

#include "platform/platform_services.h"

namespace kelvo::widgets {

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
    YieldToWindows();
    if (done < total_steps) ::Sleep(1);
  }
}

}  // namespace kelvo::widgets
