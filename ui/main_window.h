#pragma once
// MainWindow (the form frmMain): the main window of the interactive mode. Left, two collapsible
// navigation panels (one open at a time) lead to the pages and to help; right, one page at a time:
// the Startup List, the Tools page ("Options") or the Settings page, with the apply button below
// them. "Instant Scan" runs one guard pass.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guard/guard_state.h"
#include "platform/handles.h"
#include "ui/widgets/window.h"

namespace kelvo {

class AlertPresenter;
class SettingsPage;
class StartupListPage;
class ToolsPage;

// One guard pass over every enabled location; the application hands it to the main window.
using GuardPassRunner = std::function<void(GuardContext&)>;

class MainWindow : public widgets::WindowBase {
 public:
  // Creates the window, hidden; RunInteractive fills and shows it. Instant Scan and Apply
  // Changes run their guard passes with `run_guard_pass` (a window without one runs none).
  MainWindow(GuardState& state, AlertPresenter& presenter, GuardPassRunner run_guard_pass = {});
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  // Fills the window (protection status, hidden tools, the Startup List page), shows it and
  // runs its message loop until it is closed. After a first run, shows the first-time message
  // and runs Instant Scan. Returns the exit code.
  int RunInteractive(bool first_run);

  void Show();
  HWND Window() const { return window_; }

  // Asks System Restore for a checkpoint while the progress window says so, and shows the main
  // window when one was made. True only when the service reported the checkpoint made.
  bool CreateSystemCheckpoint();
  // The text the progress window showed last.
  const std::wstring& CheckpointMessage() const { return checkpoint_message_; }

  // The window title: "Torvane Pro - " and the product's web address.
  static std::wstring Title();

 private:
  enum class Page { StartupList, Tools, Settings };
  enum class Panel { SettingsAndTools, Help };

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void CreateControls();
  void MakeFonts();
  void Layout();
  // Places the navigation panels' headers and links; returns the width of the column.
  int LayoutNavigation();
  void Paint();
  void OnCommand(int id, int code);
  LRESULT OnNotify(const NMHDR& header);
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  void OnContextMenu(HWND control, LPARAM position);

  void ShowPage(Page page);
  // A click on a panel's header: closes it when open; otherwise closes the other panel first
  // and opens this one.
  void TogglePanel(Panel panel);
  void MovePanel(Panel panel, bool open);
  void SetPanelHeight(Panel panel, int twips);

  void ScanNow_Click();
  void ApplyStartup_Click();
  void ApplyListChanges();

  void RunPass();

  GuardState& state_;
  AlertPresenter& presenter_;
  GuardPassRunner run_guard_pass_;
  std::wstring checkpoint_message_;
  int dpi_ = 96;
  bool panel_open_[2] = {false, false};
  int panel_twips_[2] = {0, 0};
  bool panel_moving_ = false;
  int pending_toggles_[2] = {0, 0};  // header clicks that came during a movement
  Page page_ = Page::StartupList;

  struct Controls {
    HWND ScanNow;
    // The "Startup Settings & Tools" panel: its header button and its three links.
    HWND settings_panel, settings_header, startup_link, options_link, settings_link;
    // The "Help & Support" panel: its header button and its two links.
    HWND help_panel, help_header, help_link, about_link;
    HWND page_title, tools_frame, settings_frame, ApplyStartup;
  } c_{};
  std::unique_ptr<StartupListPage> list_page_;
  std::unique_ptr<ToolsPage> tools_page_;
  std::unique_ptr<SettingsPage> settings_page_;
  UniqueGdiObject normal_font_, bold_font_, title_font_, banner_font_;
  HICON link_icons_[5] = {};  // shared system icons
};

}  // namespace kelvo
