// The main window of the real Kelvo.exe, worked from outside as a user would: the Startup List
// read across processes, boxes ticked and cleared, columns sorted, the row menu, Apply, the
// Settings page, the navigation panels, help and the About box.

#include "tests/e2e/kelvo_end_to_end.h"

#include <commctrl.h>

#include "platform/handles.h"


namespace kelvo {
namespace {

constexpr wchar_t kUserRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kListFolder[] = L"C:\\kelvo-tests\\list";

std::wstring SystemDir() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetSystemDirectoryW(buffer, MAX_PATH);
  return buffer;
}

std::wstring FixtureProgram(const wchar_t* name) {
  return test::BuildFolder() + L"\\tests\\ui_driver\\kvfix_" + name + L".exe";
}

bool WriteList(const std::string& bytes) { return test::WriteBytes(ApprovalList(), bytes); }

bool Enabled(HWND window, const wchar_t* caption) {
  for (const ui::ControlInfo& control : ui::ListControls(window)) {
    if (control.visible && ui::CaptionShows(control.text, caption)) {
      return ::IsWindowEnabled(control.hwnd) != FALSE;
    }
  }
  return false;
}

HWND Control(HWND window, const wchar_t* caption) {
  for (const ui::ControlInfo& control : ui::ListControls(window)) {
    if (ui::CaptionShows(control.text, caption)) return control.hwnd;
  }
  return nullptr;
}

RECT RectIn(HWND window, HWND control) {
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
  return box;
}

// Kelvo.exe with its main window open on the Startup List; closed at the end of the test.
class MainWindow : public KelvoEndToEnd {
 protected:
  MainWindow() : folder_(kListFolder), run_value_(HKEY_CURRENT_USER, kUserRun, L"KelvoListTest") {}

  void Open() {
    kelvo_ = std::make_unique<ChildProcess>(KelvoCommand(L"/main"));
    window_ = WaitForMainWindow();
    ASSERT_NE(window_, nullptr);
    list_ = ui::FindListView(window_);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    if (kelvo_ && window_) CloseAndWait(window_, *kelvo_);
  }

  std::vector<ui::ListRow> Rows() const { return ui::ReadListView(list_); }
  std::wstring CountLine() const {
    for (const ui::ControlInfo& control : ui::ListControls(window_)) {
      if (EndsWith(control.text, L" startup items have been detected.")) return control.text;
    }
    return {};
  }
  // Presses the apply button and waits until the page shows the new list again.
  void Apply(const wchar_t* caption = L"Apply Changes") {
    ASSERT_TRUE(test::WaitUntil([&] { return Enabled(window_, caption); }))
        << "the apply button stays disabled";
    ASSERT_TRUE(ui::PressButton(window_, caption));
    ASSERT_TRUE(test::WaitUntil([&] { return !Enabled(window_, caption); }, kTimeout));
    ::Sleep(300);
    ASSERT_TRUE(test::WaitUntil([&] { return !ui::FindWindowShowing(L"Applying Startup Changes", 0); },
                                kTimeout));
  }
  std::wstring Program(const wchar_t* name) const { return folder_.File(name); }
  // True when the two navigation panels have the heights of `settings_twips` and `help_twips`,
  // the help panel 20 twips below the other.
  bool PanelsAt(int settings_twips, int help_twips) const {
    const HWND settings_panel = ::GetParent(Control(window_, L"   Startup Settings & Tools"));
    const HWND help_panel = ::GetParent(Control(window_, L"   Help & Support"));
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const auto twips = [dpi](int t) { return ::MulDiv(t, dpi, 1440); };
    const RECT settings = RectIn(window_, settings_panel);
    const RECT help = RectIn(window_, help_panel);
    return settings.bottom - settings.top == twips(settings_twips) &&
           help.bottom - help.top == twips(help_twips) &&
           help.top == settings.top + twips(settings_twips + 20);
  }
  void MakeProgram(const wchar_t* name) const {
    ASSERT_TRUE(::CopyFileW(test::TestProgram(L"test_marker.exe").c_str(), Program(name).c_str(),
                            FALSE));
  }

  test::ScratchFolder folder_;
  SavedRegistryValue run_value_;
  std::unique_ptr<ChildProcess> kelvo_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(MainWindow, ListShowsEveryKindOfLineWithItsStatusTypeBoxAndOwnImage) {
  const std::wstring quarantine = WindowsDir() + L"\\KVQuarantine";
  ::CreateDirectoryW(quarantine.c_str(), nullptr);
  test::ScratchFile quarantined(quarantine + L"\\kelvo-gone.exe", test::ReadBytes(FixtureProgram(L"agent")));
  MakeProgram(L"tool.exe");
  const std::string list =
      ToAnsi(Program(L"tool.exe")) + " /min\r\n" +
      "-" + ToAnsi(Program(L"blocked.exe")) + "\r\n" +
      "Host: 127.0.0.1 adserver\r\n"
      "Host: a.b\r\n"
      "\r\n"
      "-Service: C:\\WINDOWS\\system32\\svc.exe\r\n" +
      ToAnsi(Program(L"kelvo-gone.exe")) + "\r\n" +
      ToAnsi(Program(L"SearchBar.dll")) + "\r\n" +
      ToAnsi(Program(L"SearchBar.exe")) + "\r\n" +
      "C:\\WINDOWS\\Tasks\\Backup.job\r\n"
      "C:\\windows\\system32\\ssmypics.scr\r\n";
  ASSERT_TRUE(WriteList(list));
  Open();

  const struct {
    const wchar_t* name;
    const wchar_t* status;
    const wchar_t* type;
    bool checked;
  } expected[] = {
      {L"tool.exe", L"Approved", L"Program", true},
      {L"blocked.exe", L"Blocked", L"Program", false},
      {L"127.0.0.1 adserver", L"Approved", L"Host", true},
      {L"svc.exe", L"Blocked", L"Service", false},
      {L"Tool Suite Agent", L"Approved", L"Program", true},  // named from the quarantined copy
      {L"SearchBar.dll", L"Approved", L"Toolbar", true},
      {L"SearchBar.exe", L"Approved", L"Program", true},
      {L"Backup.job", L"Approved", L"Task", true},
      {L"ssmypics.scr", L"Approved", L"Screen Saver", true},
  };
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(rows[i].texts, (std::vector<std::wstring>{expected[i].name, expected[i].status,
                                                        expected[i].type}));
    EXPECT_EQ(rows[i].checked, expected[i].checked);
    EXPECT_EQ(rows[i].image, static_cast<int>(i)) << "row n shows image n";
  }
  EXPECT_EQ(CountLine(), L"9 startup items have been detected.");
  EXPECT_FALSE(Enabled(window_, L"Apply Changes")) << "nothing to apply before a click";
}

TEST_F(MainWindow, AListOfOneLineBreakShowsThePlaceholderRow) {
  ASSERT_TRUE(WriteList("\r\n"));
  Open();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].texts[0], L"No programs detected, please restart Windows.");
  EXPECT_EQ(rows[0].texts[1], L"");
  EXPECT_FALSE(rows[0].checked);
  EXPECT_EQ(CountLine(), L"") << "the count line keeps its earlier (empty) text";
}

// Clearing a box and applying blocks the entry in the list and the guard pass disables the Run
// value; ticking it again enables it. A bare name is written back as the full path it names.
TEST_F(MainWindow, ApplyWritesTheRowsAndTheGuardPassFollowsThem) {
  Set(L"Startup", L"1");
  MakeProgram(L"tool.exe");
  const std::wstring command = Program(L"tool.exe") + L" /min";
  PutRegString(HKEY_CURRENT_USER, kUserRun, L"KelvoListTest", command);
  ASSERT_TRUE(WriteList(ToAnsi(command) + "\r\nnotepad.exe\r\n\r\n"));
  Open();
  ASSERT_EQ(Rows().size(), 2u);

  ASSERT_TRUE(ui::SetListRowChecked(list_, 0, false));
  Apply();
  EXPECT_EQ(ApprovalLines(), (std::vector<std::wstring>{L"-" + Program(L"tool.exe"),
                                                        SystemDir() + L"\\notepad.exe"}));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kUserRun, L"KelvoListTest"), L"-" + command);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].texts[1], L"Blocked") << "the page is rebuilt from the new list";
  EXPECT_FALSE(rows[0].checked);

  ASSERT_TRUE(ui::SetListRowChecked(list_, 0, true));
  Apply();
  EXPECT_EQ(ApprovalLines(), (std::vector<std::wstring>{Program(L"tool.exe"),
                                                        SystemDir() + L"\\notepad.exe"}));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kUserRun, L"KelvoListTest"), command);
}

// Sorting moves every row with its own Tag and box: the list is written in the shown order.
TEST_F(MainWindow, SortedRowsAreWrittenInTheirShownOrder) {
  const std::wstring a = Program(L"a.exe"), b = Program(L"b.exe"), same = Program(L"same.exe");
  ASSERT_TRUE(WriteList("-" + ToAnsi(a) + "\r\n" + ToAnsi(same) +
                        "\r\n" + ToAnsi(b) + "\r\n-" + ToAnsi(same) +
                        "\r\n"));
  Open();
  const struct {
    int column;
    std::vector<std::wstring> names;  // after the click
  } clicks[] = {
      {0, {L"same.exe", L"same.exe", L"b.exe", L"a.exe"}},  // the first click sorts descending
      {0, {L"a.exe", L"b.exe", L"same.exe", L"same.exe"}},
  };
  for (const auto& click : clicks) {
    ASSERT_TRUE(ui::ClickListHeader(list_, click.column));
    std::vector<std::wstring> names;
    EXPECT_TRUE(test::WaitUntil([&] {
      names.clear();
      for (const auto& row : Rows()) names.push_back(row.texts[0]);
      return names == click.names;
    })) << "order after a click on column " << click.column;
  }
  ASSERT_TRUE(ui::ClickListHeader(list_, 1));  // "Status", ascending
  ASSERT_TRUE(test::WaitUntil([&] { return Rows().front().texts[1] == L"Approved" &&
                                           Rows().back().texts[1] == L"Blocked"; }));
  std::vector<std::wstring> shown;
  for (const auto& row : Rows()) {
    // Each row keeps its own state: the status text and the box agree after sorting.
    EXPECT_EQ(row.checked, row.texts[1] == L"Approved") << row.texts[0];
    shown.push_back((row.checked ? L"" : L"-") + folder_.File(row.texts[0]));
  }
  // A box ticked and cleared again: nothing changes, but Apply becomes available.
  ASSERT_TRUE(ui::SetListRowChecked(list_, 3, true));
  ASSERT_TRUE(ui::SetListRowChecked(list_, 3, false));
  Apply();
  EXPECT_EQ(ApprovalLines(), shown);
}

// "Block from Startup" in the row menu (opened with the context-menu key) clears the row and
// applies at once, with every other change the user made before.
TEST_F(MainWindow, BlockFromStartupFlipsTheRowAndAppliesEveryPendingChange) {
  const std::wstring a = Program(L"a.exe"), b = Program(L"b.exe");
  ASSERT_TRUE(WriteList(ToAnsi(a) + "\r\n" + ToAnsi(b) + "\r\n"));
  Open();
  ASSERT_TRUE(ui::SetListRowChecked(list_, 1, false));  // a pending change
  ASSERT_TRUE(ui::SelectListRow(list_, 0));
  ASSERT_TRUE(ui::ChooseRowMenuItem(list_, 0, kTimeout)) << "no row menu";
  EXPECT_TRUE(test::WaitUntil(
      [&] { return ApprovalLines() == std::vector<std::wstring>{L"-" + a, L"-" + b}; }, kTimeout));
  ASSERT_TRUE(test::WaitUntil([&] {
    const auto rows = Rows();
    return rows.size() == 2 && !rows[0].checked && !rows[1].checked;
  }, kTimeout)) << "the page shows the applied list";
}

// A right click selects the row under the mouse and opens its menu: on a blocked row the first
// item approves it.
TEST_F(MainWindow, ApproveForStartupOnARightClickedBlockedRowApprovesIt) {
  const std::wstring a = Program(L"a.exe"), b = Program(L"b.exe");
  ASSERT_TRUE(WriteList(ToAnsi(a) + "\r\n-" + ToAnsi(b) + "\r\n"));
  Open();
  ASSERT_TRUE(ui::ChooseRowMenuItem(list_, 0, kTimeout, 1)) << "no row menu";
  EXPECT_TRUE(test::WaitUntil(
      [&] { return ApprovalLines() == std::vector<std::wstring>{a, b}; }, kTimeout));
}

// The list file is held open by another program during Apply: the old list stays, the rows keep
// the user's change, and a message says the changes could not be saved.
TEST_F(MainWindow, ApplyThatCannotWriteTheListKeepsTheOldListAndSaysSo) {
  const std::string original = ToAnsi(Program(L"a.exe")) + "\r\n";
  ASSERT_TRUE(WriteList(original));
  Open();
  ASSERT_TRUE(ui::SetListRowChecked(list_, 0, false));
  {
    const UniqueFileHandle held(::CreateFileW(ApprovalList().c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    ASSERT_TRUE(test::WaitUntil([&] { return Enabled(window_, L"Apply Changes"); }));
    ASSERT_TRUE(ui::PressButton(window_, L"Apply Changes"));
    const HWND box = ui::FindMessageBox(L"Torvane Pro", kTimeout);
    ASSERT_NE(box, nullptr) << "no message";
    bool said_why = false;
    for (const ui::ControlInfo& control : ui::ListControls(box)) {
      said_why |= Contains(control.text, L"could not be saved");
    }
    EXPECT_TRUE(said_why);
    ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro", L"OK", kTimeout));
  }
  EXPECT_EQ(test::ReadBytes(ApprovalList()), original);
  std::vector<ui::ListRow> rows;
  ASSERT_TRUE(test::WaitUntil([&] { return (rows = Rows()).size() == 1; }));
  EXPECT_FALSE(rows[0].checked) << "the row stays as the user set it";
  EXPECT_EQ(rows[0].texts[1], L"Approved");
  EXPECT_TRUE(Enabled(window_, L"Apply Changes")) << "the user can try again";
}

TEST_F(MainWindow, SettingsPageStoresEveryFlagAndTheTypedShellUnchanged) {
  for (const wchar_t* name : kProtectionFlags) Set(name, L"1");
  Set(L"ShellLocation", L"C:\\Old\\shell.exe");
  ASSERT_TRUE(WriteList("\r\n"));
  Open();
  // Shown twice without a change: nothing to apply.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(ui::PressButton(window_, L" Settings"));
  ASSERT_TRUE(test::WaitUntil([&] { return Shows(window_, L"Protect BHOs") &&
                                           Shows(window_, L"Apply Settings"); }));
  EXPECT_FALSE(Enabled(window_, L"Apply Settings"));
  const HWND shell = ui::ControlById(window_, 310).hwnd;  // txtShell
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(ui::WindowText(shell), L"C:\\Old\\shell.exe");

  const wchar_t* boxes[] = {L"Protect BHOs", L"Protect Startup Programs",
                            L"Protect Automatic Services", L"Protect Hosts File",
                            L"Protect Shell", L"Protect Homepage", L"Protect Manual Services",
                            L"Protect Screen Saver", L"Protect Task Manager",
                            L"Protect Memory Hooks"};
  for (const wchar_t* caption : boxes) {
    const HWND box = Control(window_, caption);
    ASSERT_NE(box, nullptr) << caption;
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED) << caption;
    ASSERT_TRUE(ui::PressButton(window_, caption));
    EXPECT_TRUE(test::WaitUntil([&] { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
  }
  const std::wstring typed = L"\"C:\\Shells\\my shell.exe\" /a  /b";
  ::SendMessageW(shell, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  Apply(L"Apply Settings");
  for (const wchar_t* name : kProtectionFlags) EXPECT_EQ(Setting(name), L"0") << name;
  EXPECT_EQ(Setting(L"ShellLocation"), typed);

  ::SendMessageW(shell, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  Apply(L"Apply Settings");
  EXPECT_EQ(Setting(L"ShellLocation"), L"") << "an emptied box stores the empty text";
}

// "Select Shell" opens the shell's browser; cancelling it while the box holds a shell fails the
// file test: the warning appears and the box is emptied (nothing is stored until Apply).
TEST_F(MainWindow, CancellingSelectShellWarnsAndEmptiesTheShellBox) {
  Set(L"Shell", L"1");
  Set(L"ShellLocation", L"C:\\Old\\shell.exe");
  ASSERT_TRUE(WriteList("\r\n"));
  Open();
  ASSERT_TRUE(ui::PressButton(window_, L" Settings"));
  const HWND shell = ui::ControlById(window_, 310).hwnd;  // txtShell
  ASSERT_TRUE(test::WaitUntil([&] { return ui::WindowText(shell) == L"C:\\Old\\shell.exe"; }));
  ASSERT_TRUE(ui::PressButton(window_, L"Select Shell"));
  const HWND browser = ui::FindWindowShowing(L"Click on an entry to select it.", kTimeout);
  ASSERT_NE(browser, nullptr) << "no folder browser";
  ASSERT_TRUE(ui::PressButton(browser, L"Cancel"));
  const HWND warning = ui::FindMessageBox(L"Error: Invalid Shell Replacement", kTimeout);
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(Shows(warning, L"Invalid shell replacement, please try again."));
  ASSERT_TRUE(ui::AnswerMessageBox(L"Error: Invalid Shell Replacement", L"OK", kTimeout));
  EXPECT_TRUE(test::WaitUntil([&] { return ui::WindowText(shell).empty(); }));
  EXPECT_EQ(Setting(L"ShellLocation"), L"C:\\Old\\shell.exe") << "stored only by Apply";
}

// Only one panel is open at a time; the end positions are those of the panels' twips.
TEST_F(MainWindow, OpeningTheHelpPanelClosesTheOtherAndBothEndAtTheirHeights) {
  ASSERT_TRUE(WriteList("\r\n"));
  Open();
  const HWND startup_link = Control(window_, L" Startup List");
  const HWND help_link = Control(window_, L"Help");
  const HWND settings_header = Control(window_, L"   Startup Settings & Tools");
  const HWND help_header = Control(window_, L"   Help & Support");
  ASSERT_TRUE(startup_link && help_link && settings_header && help_header);
  ASSERT_TRUE(test::WaitUntil([&] { return PanelsAt(255 + 1940, 255); }))
      << "the settings-and-tools panel opens at start";
  EXPECT_TRUE(::IsWindowVisible(startup_link));

  const struct {
    HWND header;
    int settings_twips, help_twips;
    bool startup_link_shown, help_link_shown;
  } clicks[] = {
      {help_header, 255, 255 + 2160, false, true},  // the other panel closes first
      {help_header, 255, 255, false, false},        // the same header again: both closed
      {settings_header, 255 + 1940, 255, true, false},
  };
  for (const auto& click : clicks) {
    ASSERT_TRUE(::PostMessageW(click.header, BM_CLICK, 0, 0));
    EXPECT_TRUE(test::WaitUntil([&] { return PanelsAt(click.settings_twips, click.help_twips); }));
    EXPECT_EQ(::IsWindowVisible(startup_link) != FALSE, click.startup_link_shown);
    EXPECT_EQ(::IsWindowVisible(help_link) != FALSE, click.help_link_shown);
  }
}

// Help opens the help file when there is one, else the local manual, else the web manual. The
// programs the system opens them with are replaced by the marker program for the test.
TEST_F(MainWindow, HelpOpensTheHelpFileElseTheLocalManualElseTheWebManual) {
  const std::wstring program_folder = test::BuildFolder();
  const std::wstring help_file = program_folder + L"\\KELVO.CHM";
  const std::wstring manual = program_folder + L"\\Kelvo Manual.html";
  test::SavedFile keep_help(help_file);
  test::SavedFile keep_manual(manual);
  test::ScratchFolder markers(L"C:\\kelvo-tests\\help");
  const std::wstring marker = test::TestProgram(L"test_marker.exe");
  const struct {
    const wchar_t* command_key;
    const wchar_t* marker_name;
  } handlers[] = {{L"Software\\Classes\\chm.file\\shell\\open\\command", L"chm.txt"},
                  {L"Software\\Classes\\htmlfile\\shell\\open\\command", L"html.txt"},
                  {L"Software\\Classes\\http\\shell\\open\\command", L"http.txt"}};
  std::vector<std::unique_ptr<SavedRegistryValue>> kept;
  // Web pages open with "htmlfile" (a prefix may have no program for them at all).
  kept.push_back(std::make_unique<SavedRegistryValue>(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.html", L""));
  PutRegString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.html", L"", L"htmlfile");
  for (const auto& handler : handlers) {
    kept.push_back(std::make_unique<SavedRegistryValue>(HKEY_LOCAL_MACHINE, handler.command_key, L""));
    PutRegString(HKEY_LOCAL_MACHINE, handler.command_key, L"",
                 L"\"" + marker + L"\" \"" + markers.File(handler.marker_name) + L"\" \"%1\"");
  }
  Keep(HKEY_LOCAL_MACHINE, kSettings, L"WebAddress");
  Set(L"WebAddress", L"help.torvane.example");
  ASSERT_TRUE(WriteList("\r\n"));
  Open();
  ASSERT_TRUE(ui::PressButton(window_, L"   Help & Support"));

  const struct {
    bool help_file, manual;
    const wchar_t* opened_by;
    std::wstring opened;
  } cases[] = {
      {true, true, L"chm.txt", help_file},
      {false, true, L"html.txt", manual},
      {false, false, L"http.txt", L"http://help.torvane.example/manual.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened_by);
    ::DeleteFileW(help_file.c_str());
    ::DeleteFileW(manual.c_str());
    if (c.help_file) {
      ASSERT_TRUE(test::WriteBytes(help_file, "ITSF"));
    }
    if (c.manual) {
      ASSERT_TRUE(test::WriteBytes(manual, "<html><title>Manual</title></html>"));
    }
    for (const auto& handler : handlers) ::DeleteFileW(markers.File(handler.marker_name).c_str());
    ASSERT_TRUE(test::WaitUntil([&] { return Enabled(window_, L"Help"); }));
    ASSERT_TRUE(ui::PressButton(window_, L"Help"));
    const std::wstring opened_marker = markers.File(c.opened_by);
    ASSERT_TRUE(test::WaitUntil([&] { return test::PathIsFile(opened_marker); }, kTimeout));
    ::Sleep(300);
    const std::string bytes = test::ReadBytes(opened_marker);
    const std::wstring line(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_TRUE(ContainsNoCase(line, c.opened)) << "the handler got: " << ToAnsi(line);
    for (const auto& handler : handlers) {
      if (handler.marker_name != std::wstring_view(c.opened_by)) {
        EXPECT_FALSE(test::PathIsFile(markers.File(handler.marker_name))) << ToAnsi(handler.marker_name);
      }
    }
  }
}

// Every page is reached by its access key, and Space ticks or clears the focused row's box.
TEST_F(MainWindow, TheKeyboardReachesThePagesAndTicksTheRows) {
  ASSERT_TRUE(WriteList(ToAnsi(Program(L"a.exe")) + "\r\n"));
  Open();
  // The first key may come while the panel is still opening: keys then count too.
  ASSERT_TRUE(test::WaitUntil([&] { return ::IsWindowVisible(Control(window_, L" Options")) != FALSE; }));
  const HWND title = Control(window_, L"Startup List");
  ASSERT_NE(title, nullptr);
  const struct {
    wchar_t key;
    const wchar_t* page;
  } keys[] = {{L'O', L"Options"}, {L'S', L"Settings"}, {L'L', L"Startup List"}};
  for (const auto& k : keys) {
    ASSERT_TRUE(ui::PressAltKey(window_, k.key));
    EXPECT_TRUE(test::WaitUntil([&] { return ui::WindowText(title) == k.page; }))
        << "Alt+" << static_cast<char>(k.key);
  }
  // The page is rebuilt when it is shown: its rows are back with their images.
  ASSERT_TRUE(test::WaitUntil([&] { const auto rows = Rows(); return rows.size() == 1 && rows[0].image == 0; }));
  ASSERT_TRUE(ui::SelectListRow(list_, 0));
  ::PostMessageW(list_, WM_KEYDOWN, VK_SPACE, 0x00390001);
  ::PostMessageW(list_, WM_KEYUP, VK_SPACE, 0xC0390001);
  EXPECT_TRUE(test::WaitUntil([&] { return !Rows().at(0).checked; })) << "Space clears the box";
  EXPECT_TRUE(test::WaitUntil([&] { return Enabled(window_, L"Apply Changes"); }))
      << "a box changed by the keyboard can be applied";
}

TEST_F(MainWindow, AboutShowsTheProductAndItsVersionAndOkClosesIt) {
  ASSERT_TRUE(WriteList("\r\n"));
  Open();
  ASSERT_TRUE(ui::PressButton(window_, L"   Help & Support"));
  ASSERT_TRUE(test::WaitUntil([&] { return Enabled(window_, L"About"); }));
  ASSERT_TRUE(ui::PressButton(window_, L"About"));
  const HWND about = ui::FindWindowShowing(L"About Torvane Pro", kTimeout);
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(Shows(about, L"Torvane Pro"));
  EXPECT_TRUE(Shows(about, L"Version 1.0"));
  EXPECT_FALSE(::IsWindowEnabled(window_)) << "the box is modal";
  EXPECT_EQ(::GetWindowLongPtrW(about, GWL_STYLE) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  ASSERT_TRUE(ui::PressButton(about, L"OK"));
  EXPECT_TRUE(ui::WaitUntilGone(L"About Torvane Pro", kTimeout));
  EXPECT_TRUE(test::WaitUntil([&] { return ::IsWindowEnabled(window_) != FALSE; }));
}

}  // namespace
}  // namespace kelvo
