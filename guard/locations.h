#pragma once
// Every registry location the guard watches, each once. The pass scans them group by group in
// this order, Deny asks the table how an entry of a location is disabled, and the uninstall
// restore (the pass in restore mode) enables them again from the same lines. Watching another
// location is one more line.

#include <span>
#include <string_view>

namespace kelvo {

// How a location holds its entries.
enum class LocationKind {
  CommandValues,  // values holding startup commands (one named value, or every value)
  HelperObjects,  // subkeys named by the CLSIDs of browser helper objects
  ClsidValues,    // values named by CLSIDs of in-process objects
};

// Where in the pass a location is scanned; the pass runs a group where its flag allows.
enum class LocationGroup {
  Browser,         // "BHO"
  ScreenSaver,     // "ScreenSaver"
  UserStartup,     // "Startup", after the task folder
  MachineStartup,  // "Startup", after a pause
  StartupObjects,  // "Startup", after the Startup folders
  MemoryHooks,     // "MemoryHook"
};

struct RegistryLocation {
  LocationGroup group;
  LocationKind kind;
  const wchar_t* key;
  // CommandValues: the one value to read, or the empty text for every value of the key.
  const wchar_t* value = nullptr;
  // A 32-bit program registers its Run values and objects in the 32-bit view of
  // HKEY_LOCAL_MACHINE\SOFTWARE, so such locations are scanned in both views: the native view
  // first, then the 32-bit one.
  bool both_views = false;
  // Object locations: the part of the key by which Deny knows a location of this kind, in
  // either view and wherever the key lies.
  const wchar_t* mark = nullptr;
};

// The locations, in pass order within each group.
std::span<const RegistryLocation> RegistryLocations();

// True when the entries of `key_path` (as a scanner names its location) are in-process objects,
// which Deny disables at their server path rather than in the listing value.
bool ListsComObjects(std::wstring_view key_path);

}  // namespace kelvo
