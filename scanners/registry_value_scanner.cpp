#include "scanners/registry_value_scanner.h"

#include <string>
#include <vector>

#include "guard/new_program_alert.h"
#include "platform/path_helpers.h"
#include "platform/registry_access.h"
#include "platform/text.h"
#include "scanners/list_text_search.h"
#include "scanners/list_verdict.h"
#include "scanners/registry_list_match.h"
#include "scanners/scan_walk.h"
#include "trust/approval_list.h"
#include "trust/known_good.h"
#include "trust/version_info.h"

namespace kelvo {
namespace {

constexpr wchar_t kScreenSaverValue[] = L"SCRNSAVE.EXE";
constexpr wchar_t kUserinitValue[] = L"Userinit";
constexpr wchar_t kDisabledSuffix[] = L"_kvdisabled";
constexpr wchar_t kOwnName[] = L"Torvane";

// The stored text enabled again: the "-" in front of the command goes, and so does a
// "_kvdisabled" behind it (blanks after it stay). Every other character stays as it is, so the
// command comes back whole, "rundll32" commands included.
std::wstring EnabledText(const std::wstring& stored) {
  std::wstring text = EnabledStoredText(stored);
  const std::wstring_view suffix = kDisabledSuffix;
  const size_t last = text.find_last_not_of(L' ');
  if (last != std::wstring::npos && last + 1 >= suffix.size() &&
      std::wstring_view(text).substr(last + 1 - suffix.size(), suffix.size()) == suffix) {
    text.erase(last + 1 - suffix.size(), suffix.size());
  }
  return text;
}

// The stored text disabled: "-" in front of the command, and for the screen saver
// "_kvdisabled" at the end. Nothing else changes.
std::wstring DisabledText(const std::wstring& stored, bool screen_saver) {
  std::wstring text = DisabledStoredText(stored);
  if (screen_saver) text += kDisabledSuffix;
  return text;
}

bool HoldsCommand(const RegistryAccess& registry, std::wstring_view key_path,
                  std::wstring_view name) {
  const auto type = registry.ReadValueType(key_path, name);
  return type && IsCommandType(*type);
}

// Winlogon starts what "Userinit" names: everything after "userinit.exe" goes. A value without
// "userinit.exe" in exactly that case is left alone rather than cut to nothing.
void RepairUserinit(RegistryAccess& registry, std::wstring_view key_path) {
  if (!HoldsCommand(registry, key_path, kUserinitValue)) return;
  const std::wstring value = Trim(registry.ReadString(key_path, kUserinitValue));
  const size_t position = value.find(L"userinit.exe");
  if (position == std::wstring::npos) return;
  const std::wstring repaired = Trim(value.substr(0, position + 12));
  if (repaired != value) registry.WriteStringKeepingType(key_path, kUserinitValue, repaired);
}

class RegistryValueScan {
 public:
  RegistryValueScan(GuardContext& context, std::wstring_view key_path, std::wstring_view name,
                    RegistryView view)
      : context_(context),
        registry_(view),
        reader_(key_path, view),
        key_path_(key_path),
        screen_saver_(EqualsNoCase(name, kScreenSaverValue)) {}

  void Check(const std::wstring& name) {
    GuardState& state = context_.state;
    // Windows starts only string values; a value of any other type is no startup entry.
    const auto value = reader_.ReadValue(name);
    if (!value || !IsCommandType(value->type)) return;
    // The text up to its first NUL, blanks included: what the guard's writes change.
    const std::wstring stored = StoredTextOf(*value);
    const std::wstring entry = RegistryEntryText(stored);
    const bool disabled = StartsWith(entry, L"-");

    if (disabled && state.Restoring()) {
      registry_.WriteStringKeepingType(key_path_, name, EnabledText(stored));
    }
    if (name.empty() || entry.empty() || state.Restoring()) return;

    bool settled = false;
    if (ApprovalListPresent()) {
      // Blocking what the list blocks is silent.
      settled = ApplyListVerdict(
          IndexOfCurrentList<RegistryListIndex>()->Match(entry),
          [&] { registry_.WriteStringKeepingType(key_path_, name, EnabledText(stored)); },
          [&] {
            registry_.WriteStringKeepingType(key_path_, name, DisabledText(stored, screen_saver_));
          });
    }

    std::wstring& path = state.CurrentItemPath;
    path = Trim(stored);
    // What the list settled needs nothing more: its file is neither looked for nor read.
    if (settled) return;
    CompleteWithFolder(path, GetSystemDir());
    CompleteWithFolder(path, GetWindowsDir());
    // The program's own entries are never asked about; neither are those of a trusted publisher
    // or a known-good file. The known-good test leaves the cleaned command in the path, which the
    // alert shows.
    if (Contains(key_path_, kOwnName) || Contains(name, kOwnName)) return;
    if (IsKnownGoodOrTrusted(path, state.LastVersionRecord) || path.empty()) return;

    NewProgramAlert alert(state);
    AlertRequest& request = alert.Request();
    alert.NameIfUnnamed(name);
    if (screen_saver_) request.Title = L"NEW SCREEN SAVER ALERT";
    request.EntryName = name;
    alert.ShowFilePath(PathDisplay::Cut55);
    request.SourceLocation = ViewKeyPath(key_path_, registry_.View);
    alert.Show(context_.presenter);
  }

 private:
  GuardContext& context_;
  RegistryAccess registry_;
  // The key stays open for the walk over its values.
  const RegistryKeyReader reader_;
  std::wstring key_path_;
  bool screen_saver_;
};

}  // namespace

void ScanRegistryValues(GuardContext& context, std::wstring_view key_path,
                        std::wstring_view value_name, RegistryView view) {
  context.state.CurrentItemPath.clear();
  RegistryAccess registry(view);
  std::vector<std::wstring> names;
  if (EqualsNoCase(value_name, kScreenSaverValue)) {
    names.emplace_back(value_name);
  } else if (EqualsNoCase(value_name, L"userinit")) {
    RepairUserinit(registry, key_path);
    return;
  } else if (!value_name.empty()) {
    if (registry.ReadString(key_path, value_name).empty()) return;
    names.emplace_back(value_name);
  } else {
    if (registry.EnumValueNames(key_path, names) <= 0) return;
  }

  const ScanWalk walk;
  RegistryValueScan scan(context, key_path, value_name, view);
  for (const std::wstring& name : names) scan.Check(name);
}

}  // namespace kelvo
