// Times ScanStartupFolder over a folder of N files with an N-line approval list, for two sizes of
// N, and prints the time per entry and the ratio of the two. A pass whose cost grows with N keeps
// the time per entry flat (ratio near 1); one that compares every entry with every line makes it
// grow with N (ratio near the ratio of the sizes).
//
//   folder_scan_bench [small N] [large N]     (default 500 4000)
//
// Two lists are timed: every file approved (test a settles each entry), and every file blocked
// with its copy already in quarantine (test d settles each entry, through the quarantine's
// lookups). The scanned folder is a scratch folder; the approval list and the quarantine folder
// are put back as they were.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "guard/alert_presenter.h"
#include "guard/quarantine.h"
#include "guard/guard_state.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/text.h"
#include "scanners/folder_scanner.h"
#include "trust/approval_list.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
constexpr wchar_t kFolder[] = L"C:\\kelvo-bench\\Startup";

// Counts alerts; a settled pass shows none.
class CountingPresenter : public kelvo::AlertPresenter {
 public:
  kelvo::AlertAnswer Present(const kelvo::AlertRequest&) override {
    ++shown;
    return kelvo::AlertAnswer::Approve;
  }
  kelvo::AlertAnswer PresentHostEntry(const kelvo::HostsAlertRequest&) override {
    ++shown;
    return kelvo::AlertAnswer::Approve;
  }
  kelvo::HomepageAnswer PresentHomepage(const kelvo::HomepageAlertRequest&) override {
    ++shown;
    return {};
  }
  int shown = 0;
};

std::optional<std::string> ReadAll(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  ::CloseHandle(file);
  return bytes;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr) && written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

void EmptyFolder(const std::wstring& folder) {
  for (const auto& name : kelvo::ListFolderFiles(folder)) ::DeleteFileW((folder + L"\\" + name).c_str());
}

std::wstring FileName(int i) { return L"Program " + std::to_wstring(i) + L".lnk"; }

struct Figures {
  double seconds = 0;  // best of the rounds
  int alerts = 0;
};

Figures TimeScans() {
  Figures figures{1e9, 0};
  for (int round = 0; round < kRounds; ++round) {
    kelvo::GuardState state;
    CountingPresenter presenter;
    kelvo::GuardContext context{state, presenter};
    std::wstring folder = kFolder;
    const auto start = Clock::now();
    kelvo::ScanStartupFolder(context, folder);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.seconds = std::min(figures.seconds, seconds);
    figures.alerts += presenter.shown;
  }
  return figures;
}

// N files in the folder, every one approved by its line.
Figures Approved(int n) {
  EmptyFolder(kFolder);
  std::string list;
  for (int i = 0; i < n; ++i) {
    const std::wstring path = std::wstring(kFolder) + L"\\" + FileName(i);
    WriteAll(path, "shortcut");
    list += kelvo::ToAnsi(path) + "\r\n";
  }
  WriteAll(kelvo::ApprovalListPath(), list);
  return TimeScans();
}

// N blocked files, every one already in quarantine with its record (written here directly: one
// MoveIn per file would rewrite the record file N times).
Figures Blocked(int n) {
  EmptyFolder(kFolder);
  const std::wstring quarantine = kelvo::QuarantineFolderPath();
  std::string list;
  std::string records;
  for (int i = 0; i < n; ++i) {
    const std::wstring path = std::wstring(kFolder) + L"\\" + FileName(i);
    WriteAll(quarantine + FileName(i), "shortcut");
    records.append(kelvo::ToAnsi(FileName(i))).append("\t").append(kelvo::ToAnsi(path));
    records.append("\r\n");
    list.append("-").append(kelvo::ToAnsi(path)).append("\r\n");
  }
  WriteAll(quarantine + kelvo::Quarantine::kRecordName, records);
  WriteAll(kelvo::ApprovalListPath(), list);
  const Figures figures = TimeScans();
  for (int i = 0; i < n; ++i) ::DeleteFileW((quarantine + FileName(i)).c_str());
  return figures;
}

void Report(const char* what, int small_n, const Figures& small, int large_n,
            const Figures& large) {
  // Each file makes two entries: the folder's file (or, when blocked, nothing) and its line.
  const double small_us = small.seconds * 1e6 / small_n;
  const double large_us = large.seconds * 1e6 / large_n;
  std::printf("%-30s N=%-6d %9.3f s  %9.1f us/file\n", what, small_n, small.seconds, small_us);
  std::printf("%-30s N=%-6d %9.3f s  %9.1f us/file\n", what, large_n, large.seconds, large_us);
  std::printf("%-30s time per file, N=%d over N=%d: %.2f (sizes differ %.0fx)%s\n\n", what,
              large_n, small_n, large_us / small_us, double(large_n) / small_n,
              small.alerts + large.alerts ? "  UNEXPECTED ALERTS" : "");
}

}  // namespace

int main(int argc, char** argv) {
  const int small_n = argc > 1 ? std::atoi(argv[1]) : 500;
  const int large_n = argc > 2 ? std::atoi(argv[2]) : 4000;
  if (small_n <= 0 || large_n <= 0) {
    std::fprintf(stderr, "usage: folder_scan_bench [small N] [large N]\n");
    return 2;
  }

  const std::wstring list_path = kelvo::ApprovalListPath();
  const std::optional<std::string> saved_list = ReadAll(list_path);
  const std::wstring quarantine = kelvo::QuarantineFolderPath();
  const std::wstring record = quarantine + kelvo::Quarantine::kRecordName;
  const std::optional<std::string> saved_record = ReadAll(record);
  ::CreateDirectoryW(L"C:\\kelvo-bench", nullptr);
  ::CreateDirectoryW(kFolder, nullptr);
  kelvo::CreateQuarantineFolder();

  std::printf("ScanStartupFolder, best of %d passes\n\n", kRounds);
  const Figures approved_small = Approved(small_n);
  const Figures approved_large = Approved(large_n);
  Report("approved, file present", small_n, approved_small, large_n, approved_large);
  const Figures blocked_small = Blocked(small_n);
  const Figures blocked_large = Blocked(large_n);
  Report("blocked, file in quarantine", small_n, blocked_small, large_n, blocked_large);

  EmptyFolder(kFolder);
  ::RemoveDirectoryW(kFolder);
  ::RemoveDirectoryW(L"C:\\kelvo-bench");
  if (saved_list) {
    WriteAll(list_path, *saved_list);
  } else {
    ::DeleteFileW(list_path.c_str());
  }
  if (saved_record) {
    WriteAll(record, *saved_record);
  } else {
    ::DeleteFileW(record.c_str());
  }
  return 0;
}
