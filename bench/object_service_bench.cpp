// Times a guard pass over N browser helper objects and N automatic services that the approval
// list already settles, with an approval list of 2N lines (one per object, one per service), for
// N = 250 and N = 1,000 (or the two sizes given), and prints the time per entry and the ratio of
// the two totals. A pass whose cost grows with N keeps the ratio near the ratio of the sizes (4);
// one that compares every entry with every line makes it grow with its square (16).
//
//   object_service_bench [small N] [large N]     (default 250 1000)
//
// Only the "BHO" and "Services" protections are on during the runs. The objects, services, the
// files they name, the approval list and the settings are removed or put back afterwards.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert_presenter.h"
#include "app/guard_pass.h"
#include "platform/registry_access.h"
#include "settings/settings_store.h"
#include "trust/approval_list.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
constexpr wchar_t kHelpers[] =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\";
constexpr wchar_t kClasses[] = L"HKEY_CLASSES_ROOT\\CLSID\\";
constexpr wchar_t kServices[] = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\";
constexpr wchar_t kFolder[] = L"C:\\kelvo-bench\\Objects";

class CountingPresenter : public kelvo::AlertPresenter {
 public:
  kelvo::AlertAnswer Present(const kelvo::AlertRequest&) override {
    ++alerts;
    return kelvo::AlertAnswer::Approve;
  }
  int alerts = 0;
};

std::wstring Clsid(int i) {
  wchar_t text[64];
  ::wsprintfW(text, L"{4B5EBE00-0000-4000-8000-%012d}", i);
  return text;
}
std::wstring ServiceName(int i) { return L"KelvoBench" + std::to_wstring(i); }
std::wstring Library(int i) { return std::wstring(kFolder) + L"\\helper" + std::to_wstring(i) + L".dll"; }
// Each service in a folder of its own, as installed services are. (Under Wine, looking up a name
// that does not exist reads the whole folder, to match names without regard to case; the image
// texts' arguments make the path resolution look up a few such names per service.)
std::wstring ServiceFolder(int i) { return std::wstring(kFolder) + L"\\Vendor" + std::to_wstring(i); }
std::wstring Program(int i) { return ServiceFolder(i) + L"\\service.exe"; }

void MakeFile(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ::WriteFile(file, "MZ", 2, nullptr, nullptr);
  ::CloseHandle(file);
}

// Seconds for the fastest of a few passes over n settled objects and n settled services.
double TimePass(int n) {
  kelvo::clsRegistryAccess registry;
  std::vector<std::wstring> lines;
  for (int i = 0; i < n; ++i) {
    MakeFile(Library(i));
    ::CreateDirectoryW(ServiceFolder(i).c_str(), nullptr);
    MakeFile(Program(i));
    registry.WriteString(kHelpers + Clsid(i), L"@", L"");
    registry.WriteString(kClasses + Clsid(i), L"@", L"Bench helper object");
    registry.WriteString(kClasses + Clsid(i) + L"\\InprocServer32", L"@", Library(i));
    registry.WriteString(kServices + ServiceName(i), L"ImagePath", Program(i) + L" -service");
    registry.WriteDWORD(kServices + ServiceName(i), L"Start", 2);
    lines.push_back(Library(i));
    lines.push_back(L"Service: " + Program(i) + L" -service");
  }
  kelvo::RewriteApprovalList(lines);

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
  for (int i = 0; i < n; ++i) {
    registry.KillKey(kHelpers + Clsid(i));
    registry.KillKey(kClasses + Clsid(i) + L"\\InprocServer32");
    registry.KillKey(kClasses + Clsid(i));
    registry.KillKey(kServices + ServiceName(i));
    ::DeleteFileW(Library(i).c_str());
    ::DeleteFileW(Program(i).c_str());
    ::RemoveDirectoryW(ServiceFolder(i).c_str());
  }
  if (alerts != 0) std::printf("warning: %d alerts in settled passes\n", alerts);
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
  std::vector<std::wstring> old_flags;
  for (const wchar_t* flag : flags) {
    old_flags.push_back(kelvo::clsRegistryAccess().ReadStoredText(kelvo::kSettingsKey, flag, L"\x1"));
    const std::wstring_view name(flag);
    kelvo::WriteSetting(flag, name == kelvo::flag::kBho || name == kelvo::flag::kServices ? L"1" : L"0");
  }
  ::CreateDirectoryW(L"C:\\kelvo-bench", nullptr);
  ::CreateDirectoryW(kFolder, nullptr);

  const double t_small = TimePass(small);
  const double t_large = TimePass(large);

  ::RemoveDirectoryW(kFolder);
  ::RemoveDirectoryW(L"C:\\kelvo-bench");
  for (size_t i = 0; i < old_flags.size(); ++i) {
    if (old_flags[i] == L"\x1") {
      kelvo::clsRegistryAccess().KillValue(kelvo::kSettingsKey, flags[i]);
    } else {
      kelvo::WriteSetting(flags[i], old_flags[i]);
    }
  }
  if (old_list) {
    kelvo::RewriteApprovalList(*old_list);
  } else {
    kelvo::DeleteApprovalList();
  }

  std::printf("guard pass over N settled helper objects and N settled automatic services with a\n"
              "2N-line approval list (best of %d)\n", kRounds);
  std::printf("N = %5d: %8.1f ms in all, %7.1f us per entry\n", small, t_small * 1e3,
              t_small * 1e6 / (2 * small));
  std::printf("N = %5d: %8.1f ms in all, %7.1f us per entry\n", large, t_large * 1e3,
              t_large * 1e6 / (2 * large));
  std::printf("ratio of the totals: %.2f (sizes %.2f apart; under 5 means the cost grows with N)\n",
              t_large / t_small, static_cast<double>(large) / small);
  return 0;
}
