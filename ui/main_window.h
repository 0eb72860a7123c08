#pragma once
// frmMain: the main window of the interactive mode. The Startup List page shows the approval
// list, the Tools page ("Options") switches the protection on and off and opens the system's
// tools; "Instant Scan" runs one guard pass.

#include <windows.h>

#include <string>
#include <vector>

#include "app/guard_state.h"

namespace kelvo {

class AlertPresenter;

class frmMain {
 public:
  // Creates the window, hidden; RunInteractive fills and shows it.
  frmMain(GuardState& state, AlertPresenter& presenter);
  frmMain(const frmMain&) = delete;
  frmMain& operator=(const frmMain&) = delete;
  ~frmMain();

  // Fills the window (protection status, hidden tools, the Startup List page), shows it and
  // runs its message loop until it is closed. After a first run, shows the first-time message
  // and runs Instant Scan. Returns the exit code.
  int RunInteractive(bool first_run);

  void Show();
  HWND Window() const { return window_; }

  // The window title: "Torvane Pro - " and the product's web address.
  static std::wstring Title();

 private:
  enum class Page { StartupList, Tools };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  void Layout();
  void ApplyFonts();
  void Paint();
  void OnCommand(int id);

  void ShowProtectionStatus();
  void SetProtectionStatus(bool protecting);
  void ShowPage(Page page);
  void RefreshList();
  void OpenSettingsPanel();

  void ScanNow_Click();
  void Enable_Click();
  void AddRemove_Click();
  void ServicesManager_Click();
  void EditHosts_Click();
  void CreateCheckpoint_Click();

  GuardState& state_;
  AlertPresenter& presenter_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  bool settings_panel_open_ = false;
  bool help_panel_open_ = false;
  bool hide_services_ = false;
  bool hide_hosts_ = false;
  Page page_ = Page::StartupList;

  struct Controls {
    HWND ScanNow, lblOther, lblStartup, lblOptions, lblTitle, ListView1, lblText0, lblText1,
        ApplyStartup, Enable, AddRemove, ServicesManager, EditHosts, CreateCheckpoint;
    HWND lblTextFrame[5];
  } c_{};
  std::vector<HFONT> fonts_;
  HFONT normal_font_ = nullptr;
  HFONT bold_font_ = nullptr;
  HFONT title_font_ = nullptr;
  HFONT banner_font_ = nullptr;
};

}  // namespace kelvo
