#pragma once
// The state that a guard pass, its scanners and the alerts share. The pass owns one and passes
// it on, so every pass (and every test) can start from a clean one.

#include <string>
#include <vector>

#include "trust/version_record.h"

namespace kelvo {

struct GuardState {
  // The file of the entry under decision: set by the scanners, resolved by the alert's
  // preparation, recorded by Approve.
  std::wstring CurrentItemPath;
  // True only during the uninstall restore pass.
  bool RestoreMode = false;
  // Hosts lines denied during this pass.
  std::vector<std::wstring> DeniedHosts;
  // The last version record read for a non-empty path.
  VersionRecord LastVersionRecord;

  bool Restoring() const { return RestoreMode; }
};

class AlertPresenter;

// What a pass and its scanners work with: the shared state, and the one way to ask the user.
struct GuardContext {
  GuardState& state;
  AlertPresenter& presenter;
};

}  // namespace kelvo
