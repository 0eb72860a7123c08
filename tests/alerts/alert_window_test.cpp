// frmAlert as a real window, driven from another thread (and from the UI driver program) the
// way a user would: its texts, its hidden fields, the path's tooltip, the icon, and the answers
// that only its two buttons give.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "tests/support/alert_test_files.h"
#include "ui/alert_window.h"
#include "platform/text.h"
#include "tests/support/scratch_files.h"
#include "tests/support/ui_automation.h"

namespace kelvo {
namespace {

using test::ScratchFolder;

constexpr DWORD kWaitMs = 15000;
constexpr wchar_t kHeading[] = L"NEW PROGRAM ALERT";

// Shows the request with the real presenter on this thread while `drive` works the window from
// another thread, as a person would. `drive` gets the window, or null when none appeared; if it
// leaves the alert open, the alert is answered with Approve so that the test can end.
AlertAnswer ShowAndDrive(const AlertRequest& request, const std::function<void(HWND)>& drive) {
  std::thread user([&] {
    HWND window = ui::FindWindowShowing(request.Title, kWaitMs);
    drive(window);
    if (window && ::IsWindowVisible(window) && ::IsWindow(window)) {
      ::Sleep(500);
      if (::IsWindowVisible(window)) ui::PressButton(window, L"&Approve");
    }
  });
  AlertWindowPresenter presenter;
  const AlertAnswer answer = presenter.Present(request);
  user.join();
  return answer;
}

class AlertWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::CopyFixtureProgram(L"suite", program_));
    ASSERT_TRUE(test::CopyFixtureProgram(L"plain", plain_));
  }

  AlertRequest FilledRequest() const {
    AlertRequest r;
    r.ItemName = L"Tool Suite 1. 2. 0. 5";
    r.FilePathTip = L"C:\\kelvo-tests\\alert-window\\a rather long folder name\\that goes on\\tool.exe";
    r.FilePath = r.FilePathTip.substr(0, 55) + L" . . .";
    r.Publisher = L"Tool Works & Sons";
    r.ProgramDate = L"3/4/2024 10:20:30 AM";
    r.SourceLocation = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    r.EntryName = L"Updater";
    r.ServiceImagePath = L"";
    r.IconSource = program_ + L" /min";
    return r;
  }

  ScratchFolder folder_{L"C:\\kelvo-tests\\alert-window"};
  std::wstring program_ = folder_.File(L"tool.exe");
  std::wstring plain_ = folder_.File(L"plain.exe");
};

TEST_F(AlertWindow, ShowsTheRequestAndTheDenyButtonAnswersDeny) {
  const AlertRequest request = FilledRequest();
  std::vector<ui::ControlInfo> controls;
  LONG_PTR style = 0, ex_style = 0;
  std::wstring title = L"?";
  bool pressed = false;
  const AlertAnswer answer = ShowAndDrive(request, [&](HWND window) {
    if (!window) return;
    controls = ui::ListControls(window);
    style = ::GetWindowLongPtrW(window, GWL_STYLE);
    ex_style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    title = ui::WindowText(window);
    pressed = ui::PressButton(window, L"&Deny");
  });
  ASSERT_FALSE(controls.empty()) << "no alert window appeared";
  EXPECT_TRUE(pressed);
  EXPECT_EQ(answer, AlertAnswer::Deny);

  // No title text, no caption bar or control box; a tool window, so not in the taskbar.
  EXPECT_EQ(title, L"");
  EXPECT_EQ(style & WS_CAPTION, WS_DLGFRAME);
  EXPECT_EQ(style & WS_SYSMENU, 0);
  EXPECT_NE(ex_style & WS_EX_TOOLWINDOW, 0);

  auto control = [&](int id) {
    for (const ui::ControlInfo& c : controls) {
      if (c.id == id) return c;
    }
    ADD_FAILURE() << "no control " << id;
    return ui::ControlInfo{};
  };
  auto label = [&](int index) { return control(kAlertLblTextBase + index); };
  const struct {
    int index;
    std::wstring text;
    bool visible;
  } labels[] = {
      {0, kHeading, true},
      {3, L"Program Name:", true},          {1, request.ItemName, true},
      {2, L"File Location:", true},         {4, request.FilePath, true},
      {8, L"Provided by:", true},           {9, request.Publisher, true},
      {7, L"Program Date:", true},          {6, request.ProgramDate, true},
      {5, request.SourceLocation, false},   {10, request.EntryName, false},
      {11, request.ServiceImagePath, false},
  };
  for (const auto& l : labels) {
    EXPECT_EQ(label(l.index).text, l.text) << "lblText(" << l.index << ")";
    EXPECT_EQ(label(l.index).visible, l.visible) << "lblText(" << l.index << ")";
  }
  EXPECT_EQ(label(4).tooltip, request.FilePathTip);
  EXPECT_EQ(control(kAlertLabel1).text,
            L"A new program is trying to run on your computer.  Do you want to Approve or Deny "
            L"this program from running at startup again?");
  EXPECT_EQ(control(kAlertCmdApprove).text, L"&Approve");
  EXPECT_EQ(control(kAlertCmdDeny).text, L"&Deny");
  // The icon of the longest prefix that has one: the program without its argument.
  EXPECT_EQ(Trim(control(kAlertPicIcon).text), program_);
  EXPECT_FALSE(control(kAlertPicSystem).visible);
}

TEST_F(AlertWindow, AltKeysAnswerAndNothingElseClosesIt) {
  const struct {
    wchar_t letter;
    AlertAnswer answer;
  } cases[] = {{L'd', AlertAnswer::Deny}, {L'a', AlertAnswer::Approve}};
  for (const auto& c : cases) {
    bool survived = false;
    const AlertAnswer answer = ShowAndDrive(FilledRequest(), [&](HWND window) {
      if (!window) return;
      // Closing requests and Enter and Escape leave the alert up.
      ui::RequestClose(window);
      ::Sleep(300);
      survived = ::IsWindowVisible(window) != FALSE;
      ui::PressAltKey(window, c.letter);
      for (int i = 0; i < 50 && ::IsWindowVisible(window); ++i) ::Sleep(100);
    });
    EXPECT_TRUE(survived) << static_cast<char>(c.letter);
    EXPECT_EQ(answer, c.answer) << static_cast<char>(c.letter);
  }
}

TEST_F(AlertWindow, IconBoxShowsTheFilesIconTheGenericIconOrNothing) {
  const struct {
    std::wstring icon_source;
    std::wstring shown;  // the text of picIcon: where its icon came from
  } cases[] = {
      {program_, program_},
      {plain_, L"generic program icon"},      // a program without an icon
      {L"", L""},                             // the file does not exist: no icon at all
  };
  for (const auto& c : cases) {
    AlertRequest request = FilledRequest();
    request.IconSource = c.icon_source;
    std::wstring shown = L"?";
    ShowAndDrive(request, [&](HWND window) {
      if (!window) return;
      shown = ui::ControlById(window, kAlertPicIcon).text;
      ui::PressButton(window, L"&Approve");
    });
    EXPECT_EQ(shown, c.shown) << ToAnsi(c.icon_source);
  }
}

TEST(AlertIcon, SearchTakesTheLongestPrefixWithAnIcon) {
  ScratchFolder folder(L"C:\\kelvo-tests\\alert-icon");
  const std::wstring program = folder.File(L"tool.exe");
  ASSERT_TRUE(test::CopyFixtureProgram(L"suite", program));
  ASSERT_TRUE(test::CopyFixtureProgram(L"plain", folder.File(L"plain.exe")));
  ASSERT_TRUE(test::WriteBytes(folder.File(L"start.cmd"), "@echo off\r\n"));

  const FoundIcon with_argument = FindIconForPath(program + L" /min");
  EXPECT_TRUE(with_argument.icon);
  EXPECT_EQ(Trim(with_argument.from), program);
  for (const std::wstring& none :
       {folder.File(L"plain.exe"), folder.File(L"start.cmd"), folder.File(L"missing.exe")}) {
    const FoundIcon found = FindIconForPath(none);
    EXPECT_FALSE(found.icon) << ToAnsi(none);
    EXPECT_EQ(found.from, L"") << ToAnsi(none);
  }
}

// Runs the UI driver program with `arguments`; its exit code and what it printed.
std::pair<DWORD, std::string> RunUiDriver(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return {999, ""};
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + test::TestProgram(L"ui_driver") + L"\" " + arguments;
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  ::CloseHandle(write_end);
  std::string output;
  char buffer[4096];
  DWORD read = 0;
  while (started && ::ReadFile(read_end, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    output.append(buffer, read);
  }
  ::CloseHandle(read_end);
  if (!started) return {998, ""};
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 997;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return {code, output};
}

TEST_F(AlertWindow, UiDriverProgramReadsTheAlertAndPressesDeny) {
  const AlertRequest request = FilledRequest();
  std::pair<DWORD, std::string> listed, pressed;
  const AlertAnswer answer = ShowAndDrive(request, [&](HWND window) {
    if (!window) return;
    listed = RunUiDriver(L"list \"NEW PROGRAM ALERT\"");
    pressed = RunUiDriver(L"press \"NEW PROGRAM ALERT\" &Deny");
    for (int i = 0; i < 50 && ::IsWindowVisible(window); ++i) ::Sleep(100);
  });
  EXPECT_EQ(answer, AlertAnswer::Deny);
  EXPECT_EQ(pressed.first, 0u);
  EXPECT_EQ(listed.first, 0u);
  // id, class, visibility, text and tooltip of the path label; a hidden field.
  EXPECT_NE(listed.second.find("104\tStatic\tvisible\t" + ToAnsi(request.FilePath) + "\t" +
                               ToAnsi(request.FilePathTip)),
            std::string::npos)
      << listed.second;
  EXPECT_NE(listed.second.find("110\tStatic\thidden\tUpdater\t"), std::string::npos)
      << listed.second;

  EXPECT_EQ(RunUiDriver(L"find \"no such window\" --timeout 300").first, 1u);
  EXPECT_EQ(RunUiDriver(L"bogus").first, 2u);
}

}  // namespace
}  // namespace kelvo
