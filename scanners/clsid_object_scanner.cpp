// One check guards every listed in-process object; ClsidRules holds what sets the browser helper
// objects key apart from the keys that list CLSIDs by value name.
//
// For each CLSID the server path D (the trimmed default value of its InprocServer32 key) is
// compared with the approval list, without regard to case; the first line that settles the
// object decides:
//   a. an approving line that D contains, or that contains D (D enabled): settled;
//   b. an approving line that holds the path of a disabled D: enabled again, settled;
//   c. a blocking line that contains D or whose remainder D contains (D enabled): disabled
//      again by a "-" in front of D, silently;
//   d. a blocking line equal to the disabled D: settled.
// Unsettled objects whose file is not a built-in exception, not from a trusted publisher and not
// known-good raise the new-program alert. Deny disables the object in the same way as c.

#include "scanners/clsid_object_scanner.h"

#include <memory>
#include <string>
#include <vector>

#include "guard/new_program_alert.h"
#include "platform/path_helpers.h"
#include "platform/text.h"
#include "scanners/list_text_search.h"
#include "scanners/list_verdict.h"
#include "scanners/scan_walk.h"
#include "trust/approval_list.h"
#include "trust/known_good.h"
#include "trust/version_info.h"

namespace kelvo {
namespace {

struct ClsidRules {
  // How the key lists its CLSIDs: by subkey or by value name.
  long (RegistryAccess::*list)(std::wstring_view, std::vector<std::wstring>&) const;
  // Helper objects resolve the server text as a command. The value lists take it as the file's
  // path: expanded when it names no file as it stands, and completed from the system and Windows
  // directories when it is a bare name.
  bool path_as_listed;
  // Test b: an approving line re-enables a disabled object when the line contains the path
  // (helper objects), or only when the trimmed line equals it exactly, letter case included
  // (value lists).
  bool exact_reenable;
  // Lower-case endings of files that always pass.
  std::vector<const wchar_t*> exceptions;
};

const ClsidRules kHelperObjectRules{
    &RegistryAccess::EnumKeys, false, false,
    {L"system32\\browseui.dll", L"system32\\msdxm.ocx"}};
const ClsidRules kValueListRules{
    &RegistryAccess::EnumValueNames, true, true,
    {L"system32\\browseui.dll", L"system32\\msdxm.ocx", L"system32\\shell32.dll"}};

// The approval list indexed for the four tests, rebuilt only when the list changed.
class ClsidListIndex {
 public:
  explicit ClsidListIndex(const std::vector<std::wstring>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::wstring& line = lines[i];
      const std::wstring lower = ToLower(line);
      const std::wstring trimmed = Trim(lower);
      if (trimmed.empty()) continue;  // blank lines never match
      if (!StartsWithDash(lower)) {
        approving_contained_.Add(trimmed, i);
        // A one-character line can only contain D when it equals it: the test above finds that.
        if (line.size() >= 2) approving_containing_.Add(lower, i);
      } else if (line.size() >= 2) {
        blocking_containing_.Add(lower, i);
        blocking_remainder_contained_.Add(std::wstring_view(lower).substr(1), i);
        blocking_equal_.Add(trimmed, i);
      }
      if (line.size() >= 2) exact_.Add(Trim(line), i);
    }
  }

  ListVerdict Match(const std::wstring& entry, bool exact_reenable) const {
    const std::wstring d = ToLower(entry);
    if (!StartsWithDash(d)) {
      const size_t approved =
          std::min(approving_contained_.First(d), approving_containing_.First(d));
      const size_t blocked =
          std::min(blocking_containing_.First(d), blocking_remainder_contained_.First(d));
      if (approved == kNoLine && blocked == kNoLine) return ListVerdict::None;
      return approved < blocked ? ListVerdict::Approved : ListVerdict::BlockedEnabled;
    }
    const size_t enabled = exact_reenable ? exact_.First(entry.substr(1))
                                          : approving_containing_.First(std::wstring_view(d).substr(1));
    const size_t blocked = blocking_equal_.First(d);
    if (enabled == kNoLine && blocked == kNoLine) return ListVerdict::None;
    return enabled <= blocked ? ListVerdict::ApprovedDisabled : ListVerdict::Blocked;
  }

 private:
  TextsContainedIn approving_contained_;           // approving lines, trimmed
  TextsContaining approving_containing_;           // approving lines of 2 characters or more
  TextsContaining blocking_containing_;            // blocking lines
  TextsContainedIn blocking_remainder_contained_;  // blocking lines without their "-"
  TextsEqual blocking_equal_;                      // blocking lines, trimmed
  TextsEqual exact_;                               // lines of 2 characters or more, trimmed, as written
};

class ClsidObjectCheck {
 public:
  ClsidObjectCheck(GuardContext& context, std::wstring_view key_path, RegistryView view,
                   const ClsidRules& rules)
      : context_(context), registry_(view), key_path_(key_path), rules_(rules) {}

  void Run() {
    context_.state.CurrentItemPath.clear();
    std::vector<std::wstring> clsids;
    if ((registry_.*rules_.list)(key_path_, clsids) <= 0) return;
    const ScanWalk walk;
    for (const std::wstring& clsid : clsids) Check(clsid);
  }

 private:
  void Check(const std::wstring& clsid) {
    GuardState& state = context_.state;
    const std::wstring object_key = L"HKEY_CLASSES_ROOT\\CLSID\\" + clsid;
    const std::wstring server_key = object_key + L"\\InprocServer32";
    // Writes change only the dash of the stored text and keep the value's type.
    const std::wstring stored = registry_.ReadStoredText(server_key, L"");
    std::wstring entry = Trim(stored);

    if (StartsWithDash(entry) && state.Restoring()) {
      registry_.WriteStringKeepingType(server_key, L"@", EnabledStoredText(stored));
    }
    std::wstring& path = state.CurrentItemPath;
    if (rules_.path_as_listed) path = entry;
    if (clsid.empty() || entry.empty() || state.Restoring()) return;
    // The value lists' existence test may cut a text with a "/" switch; the list compares that,
    // but what is written back is the whole stored text.
    const bool listed_path_exists = rules_.path_as_listed && FileExistsEx(entry);

    bool settled = false;
    if (ApprovalListPresent()) {
      const ListVerdict verdict =
          IndexOfCurrentList<ClsidListIndex>()->Match(entry, rules_.exact_reenable);
      settled = ApplyListVerdict(
          verdict,
          [&] { registry_.WriteStringKeepingType(server_key, L"@", EnabledStoredText(stored)); },
          [&] { registry_.WriteStringKeepingType(server_key, L"@", DisabledStoredText(stored)); });
    }

    // What the list settled needs nothing more: its file is neither looked for nor read.
    if (settled) return;
    if (rules_.path_as_listed) {
      if (!listed_path_exists) path = ExpandSystemPath(path);
      CompleteWithFolder(path, GetSystemDir());
      CompleteWithFolder(path, GetWindowsDir());
    } else {
      // The server's text as read above: no existence test has cut it in this branch.
      path = ResolveCommandPath(entry);
    }
    const std::wstring lowered = ToLower(path);
    for (const wchar_t* ending : rules_.exceptions) {
      if (EndsWith(lowered, ending)) return;
    }
    // The known-good test leaves the cleaned command in the path, which the alert shows.
    if (IsKnownGoodOrTrusted(path, state.LastVersionRecord) || path.empty()) return;
    const std::wstring object_name = registry_.ReadString(object_key, L"");

    NewProgramAlert alert(state);
    AlertRequest& request = alert.Request();
    alert.NameIfUnnamed(object_name);
    request.EntryName = clsid;
    alert.ShowFilePath(PathDisplay::Cut55);
    request.SourceLocation = ViewKeyPath(key_path_, registry_.View);
    alert.Show(context_.presenter);
  }

  GuardContext& context_;
  RegistryAccess registry_;
  const std::wstring key_path_;
  const ClsidRules& rules_;
};

}  // namespace

void ScanBrowserHelperObjects(GuardContext& context, std::wstring_view key_path,
                              RegistryView view) {
  ClsidObjectCheck(context, key_path, view, kHelperObjectRules).Run();
}

void ScanClsidValueList(GuardContext& context, std::wstring_view key_path, RegistryView view) {
  ClsidObjectCheck(context, key_path, view, kValueListRules).Run();
}

}  // namespace kelvo
