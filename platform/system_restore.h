#pragma once
// System Restore checkpoints, asked for through the management service.

#include <string>

namespace kelvo {

// Asks System Restore for a checkpoint named `description` (a settings change beginning).
// True only when the service answered with ReturnValue 0; false when the service, the class or
// the method is missing, refused, or answered with no or another return value.
bool RequestSystemRestorePoint(const std::wstring& description);

}  // namespace kelvo
