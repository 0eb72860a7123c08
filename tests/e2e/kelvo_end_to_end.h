#pragma once
// The fixture of the end-to-end tests: the real Kelvo.exe started under Wine, its windows
// driven through the UI driver's functions, its effects read back from the registry and disk.

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "ui/alert_window.h"
#include "ui/homepage_alert_window.h"
#include "platform/text.h"
#include "settings/settings_store.h"
#include "tests/support/child_process.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"
#include "tests/support/ui_automation.h"
#include "ui/main_window.h"

namespace kelvo {

using test::ChildProcess;
using test::DeleteRegValue;
using test::GetRegString;
using test::KelvoCommand;
using test::PutRegString;
using test::RegKeyPresent;
using test::SavedRegistryValue;

inline constexpr DWORD kTimeout = 60000;
inline constexpr wchar_t kSettings[] = L"Software\\Torvane Pro";
inline constexpr wchar_t kWinlogon[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kIeMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";

inline const wchar_t* const kSettingNames[] = {
    L"BHO",         L"Startup",    L"Services",      L"Hosts",     L"Shell",
    L"Homepage",    L"ServicesM",  L"ScreenSaver",   L"TaskManager", L"MemoryHook",
    L"ShellLocation", L"FirstTime", L"OldHomepage",  L"HomepageData"};

inline std::wstring WindowsDir() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetWindowsDirectoryW(buffer, MAX_PATH);
  return buffer;
}

inline std::wstring ApprovalList() { return WindowsDir() + L"\\wlist.dat"; }

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The approval list's lines as the file holds them now (none when it is missing): ANSI, or
// UTF-8 after its byte-order mark.
inline std::vector<std::wstring> ApprovalLines() {
  std::string bytes = test::ReadAllBytes(ApprovalList()).value_or("");
  const bool utf8 = bytes.starts_with(kUtf8Mark);
  if (utf8) bytes.erase(0, kUtf8Mark.size());
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string_view line = std::string_view(bytes).substr(start, end - start);
    lines.push_back(utf8 ? FromUtf8(line) : FromAnsi(line));
  }
  return lines;
}

// Writes the list as another program (or the startup list page) leaves it, in UTF-8 with its
// mark when `utf8`.
inline bool WriteApprovalLines(const std::vector<std::wstring>& lines, bool utf8 = false) {
  std::string bytes = utf8 ? std::string(kUtf8Mark) : std::string();
  for (const auto& line : lines) bytes += (utf8 ? ToUtf8(line) : ToAnsi(line)) + "\r\n";
  return test::WriteBytes(ApprovalList(), bytes);
}

// True when a control of `window` shows `text`, access keys aside (hidden pages included).
inline bool Shows(HWND window, std::wstring_view text) {
  const auto controls = ui::ListControls(window);
  return std::any_of(controls.begin(), controls.end(), [&](const ui::ControlInfo& control) {
    return ui::CaptionShows(control.text, text);
  });
}

inline std::set<DWORD> ProcessIds(const wchar_t* exe_name) {
  std::set<DWORD> ids;
  const UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = snapshot && ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (::lstrcmpiW(entry.szExeFile, exe_name) == 0) ids.insert(entry.th32ProcessID);
  }
  return ids;
}

// What one new-program alert showed: its visible and hidden fields.
struct SeenAlert {
  std::wstring item_name;         // lblText(1)
  std::wstring file_path;         // lblText(4)
  std::wstring source_location;   // lblText(5)
  std::wstring entry_name;        // lblText(10)
  std::wstring service_image;     // lblText(11)
};

inline SeenAlert ReadAlert(HWND alert) {
  const auto field = [alert](int index) {
    return ui::ControlById(alert, kAlertLblTextBase + index).text;
  };
  return {field(1), field(4), field(5), field(10), field(11)};
}

// The new-program alert that is showing now, if any (other alert windows have other classes).
inline HWND ShowingAlert() {
  const HWND alert = ::FindWindowW(kAlertWindowClass, nullptr);
  return alert && ::IsWindowVisible(alert) ? alert : nullptr;
}

// Answers every new-program alert with `button` ("&Approve" or "&Deny") until `done` holds
// between two alerts or `timeout_ms` has passed, and returns what they showed. The start-page
// question of the homepage guard, should it come up, keeps the current start page.
template <typename Done>
std::vector<SeenAlert> AnswerAlertsUntil(Done done, const wchar_t* button, DWORD timeout_ms = kTimeout) {
  std::vector<SeenAlert> seen;
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  while (::GetTickCount64() < deadline) {
    if (const HWND alert = ShowingAlert()) {
      seen.push_back(ReadAlert(alert));
      if (!ui::PressButton(alert, button)) break;
      test::WaitUntil([alert] { return !::IsWindow(alert) || !::IsWindowVisible(alert); });
      continue;
    }
    if (const HWND homepage = ::FindWindowW(kHomepageAlertWindowClass, nullptr);
        homepage && ::IsWindowVisible(homepage)) {
      ui::PressButton(homepage, L"&Keep Current Homepage");
      test::WaitUntil([homepage] { return !::IsWindow(homepage) || !::IsWindowVisible(homepage); });
      continue;
    }
    if (done()) break;
    ::Sleep(50);
  }
  return seen;
}

// Every value Kelvo.exe may change is put back after each test. The program starts as an
// installed one (not a first run) with every protection off, unless a test says otherwise.
class KelvoEndToEnd : public ::testing::Test {
 protected:
  KelvoEndToEnd() : approval_list_(ApprovalList()) {
    for (const wchar_t* name : kSettingNames) Keep(HKEY_LOCAL_MACHINE, kSettings, name);
    Keep(HKEY_CURRENT_USER, kWinlogon, L"Shell");
    Keep(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell");
    Keep(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro");
    Keep(HKEY_CURRENT_USER, kIeMain, L"Start Page");
    for (const wchar_t* name : kProtectionFlags) Set(name, L"0");
    Set(L"FirstTime", L"1");
  }

  void Keep(HKEY root, const wchar_t* subkey, const wchar_t* name) {
    saved_.push_back(std::make_unique<SavedRegistryValue>(root, subkey, name));
  }
  static void Set(const wchar_t* name, const wchar_t* text) {
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, name, text);
  }
  static std::optional<std::wstring> Setting(const wchar_t* name) {
    return GetRegString(HKEY_LOCAL_MACHINE, kSettings, name);
  }

  // Runs Kelvo.exe with `arguments` and expects it to end by itself.
  static void RunToEnd(const std::wstring& arguments) {
    ChildProcess kelvo(KelvoCommand(arguments));
    ASSERT_TRUE(kelvo.Started());
    EXPECT_TRUE(kelvo.WaitForExit(kTimeout)) << "Kelvo.exe " << arguments << " did not end";
  }

  // Runs Kelvo.exe with `arguments` to its end and answers every new-program alert it shows:
  // Deny for the entries in `deny`, Approve for any other. Returns the alerts' EntryName texts
  // in order. `uninstall` answers the uninstall question with Yes first. Warning boxes titled
  // "Torvane Pro" are confirmed with OK and their texts go to `warnings`; without `warnings`,
  // any such box fails the test.
  static std::vector<std::wstring> RunAnswering(const std::wstring& arguments,
                                                const std::set<std::wstring>& deny = {},
                                                bool uninstall = false,
                                                std::vector<std::wstring>* warnings = nullptr) {
    std::vector<std::wstring> seen;
    test::ChildProcess kelvo(test::KelvoCommand(arguments));
    EXPECT_TRUE(kelvo.Started());
    if (uninstall) {
      EXPECT_TRUE(ui::AnswerMessageBox(L"Torvane Pro Uninstall", L"&Yes", kTimeout));
    }
    const ULONGLONG deadline = ::GetTickCount64() + kTimeout;
    while (!kelvo.WaitForExit(50)) {
      if (::GetTickCount64() > deadline) {
        ADD_FAILURE() << "Kelvo.exe " << arguments << " did not end";
        break;
      }
      if (const HWND box = ui::FindMessageBox(L"Torvane Pro", 0)) {
        std::wstring text;
        for (const ui::ControlInfo& control : ui::ListControls(box)) {
          if (control.class_name == L"Static" && !control.text.empty()) text += control.text;
        }
        if (warnings != nullptr) {
          warnings->push_back(text);
        } else {
          ADD_FAILURE() << "unexpected message: " << ToUtf8(text);
        }
        EXPECT_TRUE(ui::PressButton(box, L"OK"));
        EXPECT_TRUE(test::WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }));
        continue;
      }
      const HWND alert = ui::FindWindowShowing(L"NEW PROGRAM ALERT", 200);
      if (alert == nullptr) continue;
      const std::wstring entry = ui::ControlById(alert, kAlertLblTextBase + 10).text;
      seen.push_back(entry);
      EXPECT_TRUE(ui::PressButton(alert, deny.count(entry) ? L"&Deny" : L"&Approve"));
      EXPECT_TRUE(test::WaitUntil([&] { return !::IsWindow(alert) || !::IsWindowVisible(alert); }));
    }
    return seen;
  }

  static bool Saw(const std::vector<std::wstring>& seen, const std::wstring& entry) {
    return std::find(seen.begin(), seen.end(), entry) != seen.end();
  }

  static HWND WaitForMainWindow() { return ui::FindWindowShowing(MainWindow::Title(), kTimeout); }

  static void CloseAndWait(HWND window, ChildProcess& kelvo) {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(kelvo.WaitForExit(kTimeout)) << "closing the main window ends the program";
  }

  test::SavedFile approval_list_;
  std::vector<std::unique_ptr<SavedRegistryValue>> saved_;
};

}  // namespace kelvo
