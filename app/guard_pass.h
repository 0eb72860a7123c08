#pragma once
// One sweep over every startup location that the settings enable, in a fixed order.

#include "guard/guard_state.h"

namespace kelvo {

// Runs the pass: re-enables Task Manager (when asked to), signals Winlogon that the shell is
// ready, builds the checksum table, keeps the shell registration (outside restore mode) and runs
// every enabled scanner. Failures inside a step never stop the pass.
void RunGuardPass(GuardContext& context);

}  // namespace kelvo
