#pragma once
// The guard of the Windows services that start with the system.

#include "guard/guard_state.h"

namespace kelvo {

// The key that holds one subkey per service, with its trailing backslash.
inline constexpr wchar_t kServicesKey[] = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\";

// Checks every service that starts automatically, and those started by hand while the setting
// "ServicesM" is on (read once per call). A service whose image path the approval list settles
// passes (a "-" line re-blocks an enabled image path, a plain line re-enables a disabled one);
// lsass and svchost of the system directory, trusted and known-good files pass; every other
// service raises the new-program alert with its display name. In restore mode the image paths
// the program disabled are only enabled again.
void ScanServices(GuardContext& context);

}  // namespace kelvo
