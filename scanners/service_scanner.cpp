// The services guard. Each candidate service's image text S (its "ImagePath" value) is compared
// with the approval list; the first line that settles it decides:
//   a. with case: S (enabled, 5 characters or more) contains the trimmed line, or the trimmed
//      line contains S. "Service: " and "-Service: " lines both hold the image text, so
//      either kind settles the service, and the registry is left as it is;
//   b. with case: a disabled S whose text after the "-" equals the trimmed line: enabled again;
//   c. without case: an enabled S equal to a blocking line's text after its "-": disabled by a
//      "-" in front of the image path, silently;
//   d. without case: a disabled S equal to a blocking line: settled.
// Deny on a service only records "-Service: " and the image text: the service keeps starting.

#include "scanners/service_scanner.h"

#include <memory>
#include <string>
#include <vector>

#include "guard/new_program_alert.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/registry_access.h"
#include "platform/text.h"
#include "scanners/list_text_search.h"
#include "scanners/list_verdict.h"
#include "settings/settings_store.h"
#include "scanners/scan_walk.h"
#include "trust/approval_list.h"
#include "trust/known_good.h"
#include "trust/version_info.h"

namespace kelvo {
namespace {

constexpr uint32_t kAutomatic = 2;
constexpr uint32_t kManual = 3;
constexpr uint32_t kNoStart = static_cast<uint32_t>(-1);
// The RPC service as the system registers it: never examined (this exact text only).
constexpr wchar_t kRpcImage[] = L"%SystemRoot%\\system32\\svchost -k rpcss";

// The approval list indexed for the four tests, rebuilt only when the list changed.
class ServiceListIndex {
 public:
  explicit ServiceListIndex(const std::vector<std::wstring>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::wstring trimmed = Trim(lines[i]);
      if (trimmed.empty()) continue;  // blank lines never match
      contained_.Add(trimmed, i);
      containing_.Add(trimmed, i);
      equal_.Add(trimmed, i);
      if (lines[i].size() >= 2 && StartsWithDash(lines[i])) {
        const std::wstring lower = ToLower(trimmed);
        blocked_remainder_.Add(lower.substr(1), i);
        blocked_.Add(lower, i);
      }
    }
  }

  ListVerdict Match(const std::wstring& image) const {
    const std::wstring lower = ToLower(image);
    if (!StartsWithDash(image)) {
      const size_t approved = image.size() >= 5
                                  ? std::min(contained_.First(image), containing_.First(image))
                                  : kNoLine;
      const size_t blocked = blocked_remainder_.First(lower);
      if (approved == kNoLine && blocked == kNoLine) return ListVerdict::None;
      return approved <= blocked ? ListVerdict::Approved : ListVerdict::BlockedEnabled;
    }
    const size_t enabled = equal_.First(image.substr(1));
    const size_t blocked = blocked_.First(lower);
    if (enabled == kNoLine && blocked == kNoLine) return ListVerdict::None;
    return enabled <= blocked ? ListVerdict::ApprovedDisabled : ListVerdict::Blocked;
  }

 private:
  TextsContainedIn contained_;         // every line, trimmed, with case
  TextsContaining containing_;         // likewise
  TextsEqual equal_;                   // likewise
  TextsEqual blocked_remainder_;       // blocking lines, trimmed, lower case, without the "-"
  TextsEqual blocked_;                 // blocking lines, trimmed, lower case
};

bool IsSystemService(const std::wstring& path) {
  const std::wstring lowered = ToLower(path);
  return EndsWith(lowered, L"system32\\lsass.exe") || EndsWith(lowered, L"system32\\svchost.exe");
}

class ServiceCheck {
 public:
  explicit ServiceCheck(GuardContext& context)
      : context_(context), manual_too_(IsFlagOn(flag::kServicesManual)) {}

  void Check(const std::wstring& name) {
    GuardState& state = context_.state;
    const std::wstring key = std::wstring(kServicesKey) + name;
    // Writes change only the dash of the stored text and keep the value's type.
    const RegistryKeyReader reader(key, RegistryView::Native);
    const auto image_value = reader.ReadValue(L"ImagePath");
    const std::wstring stored = image_value ? StoredTextOf(*image_value) : std::wstring();
    std::wstring image = TrimLeft(stored);
    const uint32_t start = reader.ReadDWORD(L"Start", kNoStart);
    std::wstring& path = state.CurrentItemPath;
    path = image;

    if (StartsWithDash(image) && state.Restoring()) {
      registry_.WriteStringKeepingType(key, L"ImagePath", EnabledStoredText(stored));
    }
    const bool starts = start == kAutomatic || (start == kManual && manual_too_);
    if (name.empty() || image.empty() || state.Restoring() || !starts || image == kRpcImage) return;
    // The existence test cuts a text with a "/" switch down to the program; the list compares
    // that, but what is written back is the whole command, so the service keeps its arguments.
    const bool exists = FileExistsEx(image);

    bool settled = false;
    if (ApprovalListPresent()) {
      settled = ApplyListVerdict(
          IndexOfCurrentList<ServiceListIndex>()->Match(image),
          [&] { registry_.WriteStringKeepingType(key, L"ImagePath", EnabledStoredText(stored)); },
          [&] { registry_.WriteStringKeepingType(key, L"ImagePath", DisabledStoredText(stored)); });
    }
    // What the list settled needs nothing more: its file is neither looked for nor read.
    if (settled) return;
    if (!exists) path = ExpandSystemPath(path);
    if (IsSystemService(path) || path.empty()) return;
    if (IsKnownGoodOrTrusted(path, state.LastVersionRecord)) return;
    const std::wstring display_name = registry_.ReadString(key, L"DisplayName");

    NewProgramAlert alert(state);
    AlertRequest& request = alert.Request();
    if (!Trim(display_name).empty()) alert.SetProgramName(display_name);
    request.EntryName = name;
    alert.ShowFilePath(PathDisplay::Whole);
    request.SourceLocation = key;
    request.ServiceImagePath = image;
    alert.NameIfUnnamed(FileNameOf(path));
    alert.Show(context_.presenter);
  }

 private:
  GuardContext& context_;
  RegistryAccess registry_;
  const bool manual_too_;
};

}  // namespace

void ScanServices(GuardContext& context) {
  context.state.CurrentItemPath.clear();
  std::vector<std::wstring> names;
  RegistryAccess().EnumKeys(kServicesKey, names);
  const ScanWalk walk;
  ServiceCheck check(context);
  for (const std::wstring& name : names) {
    // The walk is long: the windows stay responsive.
    YieldToWindows();
    check.Check(name);
  }
}

}  // namespace kelvo
