#pragma once
// The folder guards: a Startup folder, and the Windows scheduled-task folder. Each file of the
// folder that the approval list does not know raises the new-program alert; a file the list
// blocks is kept in the quarantine folder; a file the list approves that sits in quarantine is
// put back. In restore mode the scanners only bring quarantined files back.

#include <string>

#include "guard/guard_state.h"

namespace kelvo {

// Guards one Startup folder (the user's or the common one). A missing trailing backslash is
// appended to `folder`; an empty text scans nothing.
void ScanStartupFolder(GuardContext& context, std::wstring& folder);

// Guards the scheduled-task folder (in practice the Windows directory + "\Tasks"). A missing
// trailing backslash is appended to `folder`; an empty text scans nothing.
void ScanTaskFolder(GuardContext& context, std::wstring& folder);

}  // namespace kelvo
