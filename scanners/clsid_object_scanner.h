#pragma once
// The guards of the in-process objects that Internet Explorer and the shell load: browser helper
// objects (listed as subkeys named by their CLSIDs) and the keys that list CLSIDs by their value
// names (toolbars, the shared task scheduler, shell-execute hooks, approved shell extensions).
// Each object's file is the default value of its CLSID's InprocServer32 key; an object is
// disabled by a "-" in front of that value.

#include <string_view>

#include "guard/guard_state.h"
#include "platform/registry_access.h"

namespace kelvo {

// Checks every object listed under `key_path` (a subkey per CLSID). Objects the approval list
// settles are re-enabled or re-blocked silently; browseui.dll and msdxm.ocx of the system
// directory, trusted and known-good files pass; every other object raises the new-program alert.
// In restore mode the objects the program disabled are only enabled again. The key and the
// CLSIDs' server keys are read and written in `view`.
void ScanBrowserHelperObjects(GuardContext& context, std::wstring_view key_path,
                              RegistryView view = RegistryView::Native);

// The same check for every CLSID named by a value of `key_path`; the server path is completed
// from the system and Windows directories rather than resolved as a command, and the system
// directory's shell32.dll passes too.
void ScanClsidValueList(GuardContext& context, std::wstring_view key_path,
                        RegistryView view = RegistryView::Native);

}  // namespace kelvo
