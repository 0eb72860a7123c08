#include "scanners/registry_value_scanner.h"

#include <string>
#include <vector>

#include "alerts/new_program_alert.h"
#include "platform/path_helpers.h"
#include "platform/registry_access.h"
#include "platform/text.h"
#include "scanners/registry_list_match.h"
#include "trust/approval_list.h"
#include "trust/known_good.h"
#include "trust/version_info.h"

namespace kelvo {
namespace {

constexpr wchar_t kScreenSaverValue[] = L"SCRNSAVE.EXE";
constexpr wchar_t kUserinitValue[] = L"Userinit";
constexpr wchar_t kDisabledSuffix[] = L"_kvdisabled";
constexpr wchar_t kOwnName[] = L"Torvane";

// The command a value holds, without a disabling "-" and without "_kvdisabled": what the value
// holds again once it is enabled. Commands that run through rundll32 come back whole.
std::wstring EnabledCommand(const std::wstring& stored) {
  std::wstring text = Trim(stored);
  if (StartsWith(text, L"-")) text.erase(0, 1);
  return ReplaceAll(text, kDisabledSuffix, L"");
}

// Winlogon starts what "Userinit" names: everything after "userinit.exe" goes. A value without
// "userinit.exe" in exactly that case is left alone rather than cut to nothing.
void RepairUserinit(clsRegistryAccess& registry, std::wstring_view key_path) {
  const std::wstring value = Trim(registry.ReadString(key_path, kUserinitValue));
  const size_t position = value.find(L"userinit.exe");
  if (position == std::wstring::npos) return;
  const std::wstring repaired = Trim(value.substr(0, position + 12));
  if (repaired != value) registry.WriteString(key_path, kUserinitValue, repaired);
}

// `path` completed with `folder` when the bare text names no file but folder\text does.
void CompleteWithFolder(std::wstring& path, const std::wstring& folder) {
  if (FileExistsEx(path)) return;
  std::wstring candidate = folder + L"\\" + path;
  if (FileExistsEx(candidate)) path = folder + L"\\" + path;
}

class RegistryValueScan {
 public:
  RegistryValueScan(GuardContext& context, std::wstring_view key_path, std::wstring_view name)
      : context_(context),
        key_path_(key_path),
        screen_saver_(EqualsNoCase(name, kScreenSaverValue)) {}

  void Check(const std::wstring& name) {
    GuardState& state = context_.state;
    const std::wstring stored = registry_.ReadString(key_path_, name);
    const std::wstring entry = RegistryEntryText(stored);
    const bool disabled = StartsWith(entry, L"-");

    if (disabled && state.Restoring()) registry_.WriteString(key_path_, name, EnabledCommand(stored));
    if (name.empty() || entry.empty() || state.Restoring()) return;

    bool settled = false;
    bool rewritten = false;
    if (ApprovalListPresent()) {
      switch (RegistryListIndex::ForCurrentList()->Match(entry)) {
        case ListVerdict::None:
          break;
        case ListVerdict::Approved:
        case ListVerdict::Blocked:
          settled = true;
          break;
        case ListVerdict::ApprovedDisabled:
          registry_.WriteString(key_path_, name, EnabledCommand(stored));
          settled = rewritten = true;
          break;
        case ListVerdict::BlockedEnabled:
          // Blocking what the list blocks is silent.
          registry_.WriteString(key_path_, name,
                                L"-" + EnabledCommand(stored) + (screen_saver_ ? kDisabledSuffix : L""));
          settled = rewritten = true;
          break;
      }
    }

    std::wstring& path = state.CurrentItemPath;
    path = Trim(rewritten ? registry_.ReadString(key_path_, name) : stored);
    CompleteWithFolder(path, GetSystemDir());
    CompleteWithFolder(path, GetWindowsDir());
    // A settled value needs no publisher: its version resource is not read.
    if (!settled && IsFromTrustedPublisher(path, state.LastVersionRecord)) settled = true;

    // Every test runs, the known-good one included (it leaves the cleaned command in the path).
    const bool own_key = Contains(key_path_, kOwnName);
    const bool own_value = Contains(name, kOwnName);
    const bool known_good = IsKnownGoodFile(path);
    if (own_key || settled || own_value || known_good || path.empty()) return;

    NewProgramAlert alert(state);
    AlertRequest& request = alert.Request();
    if (request.ItemName == L"x") request.ItemName = name;
    if (screen_saver_) request.Title = L"NEW SCREEN SAVER ALERT";
    request.EntryName = name;
    alert.ShowFilePath(PathDisplay::Cut55);
    request.SourceLocation = key_path_;
    alert.Show(context_.presenter);
  }

 private:
  GuardContext& context_;
  clsRegistryAccess registry_;
  std::wstring key_path_;
  bool screen_saver_;
};

}  // namespace

void ScanRegistryValues(GuardContext& context, std::wstring_view key_path,
                        std::wstring_view value_name) {
  context.state.CurrentItemPath.clear();
  clsRegistryAccess registry;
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

  RegistryValueScan scan(context, key_path, value_name);
  for (const std::wstring& name : names) scan.Check(name);
}

}  // namespace kelvo
