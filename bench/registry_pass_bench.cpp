// Times a guard pass over N values of the user's Run key that the approval list already settles,
// with an approval list of N lines, for N = 250 and N = 1,000 (or the two sizes given), and
// prints the time per entry and the ratio of the two totals. A pass whose cost grows with N
// keeps the ratio near the ratio of the sizes (4); one that compares every value with every
// line makes it grow with its square (16).
//
//   registry_pass_bench [small N] [large N]     (default 250 1000)
//
// Only the "Startup" protection is on during the runs. The Run key's values, the program files
// they name, the approval list and the settings are put back as they were.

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
#include "platform/text.h"
#include "settings/settings_store.h"
#include "trust/approval_list.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
constexpr wchar_t kRunKey[] = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kFolder[] = L"C:\\kelvo-bench\\Programs";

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

// Seconds for the fastest of a few passes over n settled values.
double TimePass(int n) {
  kelvo::clsRegistryAccess registry;
  std::vector<std::wstring> lines;
  for (int i = 0; i < n; ++i) {
    const HANDLE file = ::CreateFileW(Program(i).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ::WriteFile(file, "MZ", 2, nullptr, nullptr);
    ::CloseHandle(file);
    registry.WriteString(kRunKey, ValueName(i), L"\"" + Program(i) + L"\" /background");
    lines.push_back(Program(i));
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
    registry.KillValue(kRunKey, ValueName(i));
    ::DeleteFileW(Program(i).c_str());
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
    kelvo::WriteSetting(flag, std::wstring_view(flag) == L"Startup" ? L"1" : L"0");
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

  std::printf("guard pass over N settled Run values with an N-line approval list (best of %d)\n",
              kRounds);
  std::printf("N = %5d: %8.1f ms in all, %7.1f us per entry\n", small, t_small * 1e3,
              t_small * 1e6 / small);
  std::printf("N = %5d: %8.1f ms in all, %7.1f us per entry\n", large, t_large * 1e3,
              t_large * 1e6 / large);
  std::printf("ratio of the totals: %.2f (sizes %.2f apart; under 5 means the cost grows with N)\n",
              t_large / t_small, static_cast<double>(large) / small);
  return 0;
}
