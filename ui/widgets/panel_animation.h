#pragma once
// The opening and closing movement of a collapsible panel: its height changes in single-twip
// steps, and the number of steps taken so far follows the time that has passed, so that the
// whole movement takes the same short time on a fast or a slow machine.

#include <cstdint>
#include <functional>

namespace kelvo::widgets {

// How long a whole opening or closing takes at most.
inline constexpr uint32_t kPanelMovementMs = 240;

// The steps done after `elapsed_ms` of a movement of `total_steps` that lasts `duration_ms`:
// grows evenly with the time, never beyond `total_steps`, and all of them once the time is up.
int PanelStepsDone(int total_steps, uint64_t elapsed_ms, uint64_t duration_ms);

// Runs one movement: calls `apply(steps_done)` each time more steps are due (the last call
// with `total_steps`), letting pending window messages run between calls.
void AnimatePanel(int total_steps, const std::function<void(int)>& apply,
                  uint32_t duration_ms = kPanelMovementMs);

}  // namespace kelvo::widgets
