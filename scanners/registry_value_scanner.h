#pragma once
// Guards the registry values from which Windows starts programs: the Run-type keys, Winlogon's
// "Userinit", the "run" and "load" values and the screen saver.

#include <string_view>

#include "guard/guard_state.h"
#include "platform/registry_access.h"

namespace kelvo {

// Checks the value `value_name` of `key_path`, or every value of the key when the name is empty.
// Values the approval list settles are re-enabled or re-blocked silently; trusted, own and
// known-good programs pass; every other value raises the new-program alert. In restore mode the
// values the program disabled are only enabled again. "Userinit" is repaired instead of checked.
// The key is read and written in `view`; the alert names it as the registry editor shows it.
void ScanRegistryValues(GuardContext& context, std::wstring_view key_path,
                        std::wstring_view value_name, RegistryView view = RegistryView::Native);

}  // namespace kelvo
