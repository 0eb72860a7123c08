// Times a guard pass over N values of the user's Run key that the approval list already settles,
// with an approval list of N lines, for N = 250 and N = 1,000 (or the two sizes given), and
// prints the time per entry and the ratio of the two totals. A pass whose cost grows with N
// keeps the ratio near the ratio of the sizes (4); one that compares every value with every
// line makes it grow with its square (16).
//
// Then it times the smaller pass again with one more value of a megabyte, once blocked by its
// list line (as every pass after a Deny finds it) and once approved, and prints what that one
// value adds: an entry's cost must grow no more than linearly with its length.
//
// Last it times passes over N browser helper objects and N automatic services that a 2N-line
// list settles (one line per object and per service; only "BHO" and "Services" on), for both
// sizes and without entries: what the prefix's own services cost is the same at every size.
//
//   registry_pass_bench [small N] [large N]     (default 250 1000)
//
// Only the "Startup" protection is on during the runs. The Run key's values, the program files
// they name, the approval list and the settings are put back as they were.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "guard/alert_presenter.h"
#include "app/guard_pass.h"
#include "platform/registry_access.h"
#include "platform/text.h"
#include "settings/settings_store.h"
#include "trust/approval_list.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr wchar_t kRunKey[] = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kFolder[] = L"C:\\kelvo-bench\\Programs";
constexpr wchar_t kHelpers[] =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\";
constexpr wchar_t kClasses[] = L"HKEY_CLASSES_ROOT\\CLSID\\";
constexpr wchar_t kServices[] = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\";

class CountingPresenter : public kelvo::AlertPresenter {
 public:
  kelvo::AlertAnswer Present(const kelvo::AlertRequest&) override {
    ++alerts;
    return kelvo::AlertAnswer::Approve;
  }
  kelvo::AlertAnswer PresentHostEntry(const kelvo::HostsAlertRequest&) override {
    ++alerts;
    return kelvo::AlertAnswer::Approve;
  }
  kelvo::HomepageAnswer PresentHomepage(const kelvo::HomepageAlertRequest&) override {
    ++alerts;
    return {};
  }
  int alerts = 0;
};

std::wstring ValueName(int i) { return L"KelvoBench" + std::to_wstring(i); }
std::wstring Program(int i) { return std::wstring(kFolder) + L"\\app" + std::to_wstring(i) + L".exe"; }
std::wstring Clsid(int i) {
  wchar_t text[64];
  ::wsprintfW(text, L"{4B5EBE00-0000-4000-8000-%012d}", i);
  return text;
}
std::wstring Library(int i) { return std::wstring(kFolder) + L"\\helper" + std::to_wstring(i) + L".dll"; }
// Each service in a folder of its own, as installed services are. (Under Wine, looking up a name
// that does not exist reads the whole folder, to match names without regard to case; the image
// texts' arguments make the path resolution look up a few such names per service.)
std::wstring ServiceFolder(int i) { return std::wstring(kFolder) + L"\\Vendor" + std::to_wstring(i); }
std::wstring ServiceImage(int i) { return ServiceFolder(i) + L"\\service.exe"; }

void MakeFile(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ::WriteFile(file, "MZ", 2, nullptr, nullptr);
  ::CloseHandle(file);
}

// Only the protections named are on.
void OnlyFlags(std::initializer_list<std::wstring_view> on) {
  for (const wchar_t* flag : kelvo::kProtectionFlags) {
    const bool wanted = std::find(on.begin(), on.end(), std::wstring_view(flag)) != on.end();
    kelvo::WriteSetting(flag, wanted ? L"1" : L"0");
  }
}

// Seconds for the fastest of a few passes, each of which must ask nothing.
double BestPass() {
  double best = 1e9;
  int alerts = 0;
  for (int round = 0; round < kRounds; ++round) {
    CountingPresenter presenter;
    kelvo::GuardState state;
    kelvo::GuardContext context{state, presenter};
    const auto start = Clock::now();
    kelvo::RunGuardPass(context);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    alerts += presenter.alerts;
  }
  if (alerts != 0) std::printf("warning: %d alerts in settled passes\n", alerts);
  return best;
}

// One more value and the list line that settles it.
struct ExtraValue {
  std::wstring text;
  std::wstring line;
};

// Seconds for the fastest of a few passes over n settled values (and the extra value, if any).
double TimePass(int n, const std::optional<ExtraValue>& extra = std::nullopt) {
  kelvo::RegistryAccess registry;
  std::vector<std::wstring> lines;
  for (int i = 0; i < n; ++i) {
    MakeFile(Program(i));
    registry.WriteString(kRunKey, ValueName(i), L"\"" + Program(i) + L"\" /background");
    lines.push_back(Program(i));
  }
  if (extra) {
    registry.WriteString(kRunKey, L"KelvoBenchHuge", extra->text);
    lines.push_back(extra->line);
  }
  kelvo::RewriteApprovalList(lines);

  const double best = BestPass();
  registry.KillValue(kRunKey, L"KelvoBenchHuge");
  for (int i = 0; i < n; ++i) {
    registry.KillValue(kRunKey, ValueName(i));
    ::DeleteFileW(Program(i).c_str());
  }
  return best;
}

// Seconds for the fastest of a few passes over n settled helper objects and n settled automatic
// services.
double TimeObjectsAndServices(int n) {
  kelvo::RegistryAccess registry;
  std::vector<std::wstring> lines;
  for (int i = 0; i < n; ++i) {
    MakeFile(Library(i));
    ::CreateDirectoryW(ServiceFolder(i).c_str(), nullptr);
    MakeFile(ServiceImage(i));
    registry.WriteString(kHelpers + Clsid(i), L"@", L"");
    registry.WriteString(kClasses + Clsid(i), L"@", L"Bench helper object");
    registry.WriteString(kClasses + Clsid(i) + L"\\InprocServer32", L"@", Library(i));
    registry.WriteString(kServices + ValueName(i), L"ImagePath", ServiceImage(i) + L" -service");
    registry.WriteDWORD(kServices + ValueName(i), L"Start", 2);
    lines.push_back(Library(i));
    lines.push_back(L"Service: " + ServiceImage(i) + L" -service");
  }
  kelvo::RewriteApprovalList(lines);
  const double best = BestPass();
  for (int i = 0; i < n; ++i) {
    registry.KillKey(kHelpers + Clsid(i));
    registry.KillKey(kClasses + Clsid(i) + L"\\InprocServer32");
    registry.KillKey(kClasses + Clsid(i));
    registry.KillKey(kServices + ValueName(i));
    ::DeleteFileW(Library(i).c_str());
    ::DeleteFileW(ServiceImage(i).c_str());
    ::RemoveDirectoryW(ServiceFolder(i).c_str());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 1 ? std::atoi(argv[1]) : 250;
  const int large = argc > 2 ? std::atoi(argv[2]) : 1000;

  const std::wstring list = kelvo::ApprovalListPath();
  std::optional<std::vector<std::wstring>> old_list;
  if (::GetFileAttributesW(list.c_str()) != INVALID_FILE_ATTRIBUTES) {
    old_list = *kelvo::ReadApprovalLines();
  }
  const auto& flags = kelvo::kProtectionFlags;
  const bool had_settings = kelvo::RegistryAccess().KeyExists(kelvo::kSettingsKey);
  std::vector<std::wstring> old_flags;
  for (const wchar_t* flag : flags) {
    old_flags.push_back(kelvo::RegistryAccess().ReadStoredText(kelvo::kSettingsKey, flag, L"\x1"));
    kelvo::WriteSetting(flag, std::wstring_view(flag) == L"Startup" ? L"1" : L"0");
  }
  ::CreateDirectoryW(L"C:\\kelvo-bench", nullptr);
  ::CreateDirectoryW(kFolder, nullptr);

  const double t_small = TimePass(small);
  const double t_large = TimePass(large);
  // A megabyte of arguments behind a program that does not exist, blocked and approved.
  const std::wstring huge = std::wstring(kFolder) + L"\\huge.exe " + std::wstring(1 << 20, L'x');
  const double t_blocked = TimePass(small, ExtraValue{L"-" + huge, L"-" + huge});
  const double t_approved = TimePass(small, ExtraValue{huge, huge});
  OnlyFlags({kelvo::flag::kBho, kelvo::flag::kServices});
  const double t_objects_none = TimeObjectsAndServices(0);
  const double t_objects_small = TimeObjectsAndServices(small);
  const double t_objects_large = TimeObjectsAndServices(large);

  ::RemoveDirectoryW(kFolder);
  ::RemoveDirectoryW(L"C:\\kelvo-bench");
  for (size_t i = 0; i < old_flags.size(); ++i) {
    if (old_flags[i] == L"\x1") {
      kelvo::RegistryAccess().KillValue(kelvo::kSettingsKey, flags[i]);
    } else {
      kelvo::WriteSetting(flags[i], old_flags[i]);
    }
  }
  if (!had_settings) kelvo::RegistryAccess().KillKey(kelvo::kSettingsKey);
  if (old_list) {
    kelvo::RewriteApprovalList(*old_list);
  } else {
    kelvo::DeleteApprovalList();
  }

  std::printf("guard pass over N settled Run values with an N-line approval list (best of %d)\n",
              kRounds);
  std::printf("N = %5d: %8.1f ms in all, %7.1f us per entry\n", small, t_small * 1e3,
              t_small * 1e6 / small);
  std::printf("N = %5d: %8.1f ms in all, %7.1f us per entry\n", large, t_large * 1e3,
              t_large * 1e6 / large);
  std::printf("ratio of the totals: %.2f (sizes %.2f apart; under 5 means the cost grows with N)\n",
              t_large / t_small, static_cast<double>(large) / small);
  std::printf("N = %5d and one 1 MB value, blocked:  %8.1f ms in all, %7.1f ms for that value\n",
              small, t_blocked * 1e3, (t_blocked - t_small) * 1e3);
  std::printf("N = %5d and one 1 MB value, approved: %8.1f ms in all, %7.1f ms for that value\n",
              small, t_approved * 1e3, (t_approved - t_small) * 1e3);
  std::printf("\nguard pass over N settled helper objects and N settled automatic services with a\n"
              "2N-line approval list (best of %d)\n", kRounds);
  std::printf("N = %5d: %8.1f ms in all\n", 0, t_objects_none * 1e3);
  std::printf("N = %5d: %8.1f ms in all, %7.1f us per entry\n", small, t_objects_small * 1e3,
              t_objects_small * 1e6 / (2 * small));
  std::printf("N = %5d: %8.1f ms in all, %7.1f us per entry\n", large, t_objects_large * 1e3,
              t_objects_large * 1e6 / (2 * large));
  std::printf("ratio of the totals: %.2f; of the time above the pass without entries: %.2f\n",
              t_objects_large / t_objects_small,
              (t_objects_large - t_objects_none) / (t_objects_small - t_objects_none));
  return 0;
}
